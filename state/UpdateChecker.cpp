#include "state/UpdateChecker.h"

/** The stream of the query in flight, shared by the job and the checker so that the checker's
    destructor can cancel a connection or read in progress instead of waiting for its time-out. */
struct UpdateChecker::TransferControl
{
    std::mutex mutex;
    ReplyStream* stream = nullptr;
    bool cancelled = false;

    void cancel()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        cancelled = true;
        if (stream != nullptr)
            stream->cancel();
    }

    /** Lends the job's stream to cancel() for the guard's lifetime. Declared after the stream it
        lends, it takes the stream back on every way out of the transfer, before the stream dies. */
    class ScopedStream
    {
    public:
        ScopedStream (TransferControl& controlToUse, ReplyStream& streamToLend) : control (controlToUse)
        {
            const std::lock_guard<std::mutex> lock (control.mutex);
            lent = !control.cancelled;
            if (lent)
                control.stream = &streamToLend;
        }

        ~ScopedStream()
        {
            if (!lent)
                return;
            const std::lock_guard<std::mutex> lock (control.mutex);
            control.stream = nullptr;
        }

        /** False when the checker had already gone: the transfer must not start. */
        bool isLent() const { return lent; }

    private:
        TransferControl& control;
        bool lent = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedStream)
    };
};

namespace
{
/** The request as the plug-in makes it: a plain GET through JUCE's URL streams. */
class WebReplyStream : public UpdateChecker::ReplyStream
{
public:
    explicit WebReplyStream (const juce::String& url) : stream (juce::URL (url), false)
    {
        stream.withConnectionTimeout (UpdateChecker::kConnectTimeoutMs);
    }

    bool connect() override { return stream.connect (nullptr) && stream.getStatusCode() == 200; }
    int read (void* destBuffer, int maxBytes) override
    {
        return stream.isExhausted() ? 0 : stream.read (destBuffer, maxBytes);
    }
    void cancel() override { stream.cancel(); }

private:
    juce::WebInputStream stream;
};
} // namespace

std::unique_ptr<UpdateChecker::ReplyStream> UpdateChecker::openWebStream (const juce::String& url)
{
    return std::make_unique<WebReplyStream> (url);
}

/** The query on the pool thread. */
class UpdateChecker::QueryJob : public juce::ThreadPoolJob
{
public:
    QueryJob (juce::String urlToAsk, StreamOpener streamOpener,
              std::function<void (juce::String)> resultCallback,
              std::shared_ptr<TransferControl> controlToUse)
        : juce::ThreadPoolJob ("UpdateQuery"), url (std::move (urlToAsk)),
          openStream (std::move (streamOpener)), onResult (std::move (resultCallback)),
          control (std::move (controlToUse))
    {
    }

    JobStatus runJob() override
    {
        const auto reply = fetch();
        const auto version = extractLatestVersion (reply);
        if (version.isNotEmpty() && ! shouldExit() && ! isCancelled())
            juce::MessageManager::callAsync ([callback = onResult, version] { callback (version); });
        return jobHasFinished;
    }

private:
    bool isCancelled() const
    {
        const std::lock_guard<std::mutex> lock (control->mutex);
        return control->cancelled;
    }

    juce::String fetch()
    {
        const auto stream = openStream (url);
        if (stream == nullptr)
            return {};
        const TransferControl::ScopedStream lent (*control, *stream);
        if (!lent.isLent())
            return {};

        juce::MemoryOutputStream reply;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kRequestDeadlineMs;
        if (stream->connect())
        {
            char buffer[512];
            while (!shouldExit() && !isCancelled() && juce::Time::getMillisecondCounter() < deadline)
            {
                const auto got = stream->read (buffer, (int)sizeof (buffer));
                if (got <= 0)
                    break;
                reply.write (buffer, (size_t) got);
                if (reply.getDataSize() > (size_t) kMaxReplyBytes)
                    return {};
            }
        }

        return shouldExit() ? juce::String() : reply.toUTF8();
    }

    const juce::String url;
    const StreamOpener openStream;
    std::function<void (juce::String)> onResult;
    std::shared_ptr<TransferControl> control;
};

namespace
{
/** One worker thread shared by every checker in the process. A checker never waits for its query:
    deleting it cancels the transfer and lets the job finish on its own, so a host removing the
    plug-in is never held up by the network. The pool goes with JUCE's shutdown (the last instance
    closing), before static destruction takes down the network code a running query still uses. */
class SharedQueryPool : public juce::DeletedAtShutdown
{
public:
    ~SharedQueryPool() override { clearSingletonInstance(); }

    juce::ThreadPool pool{1};

    JUCE_DECLARE_SINGLETON (SharedQueryPool, false)
};

JUCE_IMPLEMENT_SINGLETON (SharedQueryPool)

juce::ThreadPool& sharedPool()
{
    return SharedQueryPool::getInstance()->pool;
}
} // namespace

UpdateChecker::UpdateChecker (std::function<void()> onChange, juce::String serverBaseAddress,
                              StreamOpener streamOpener)
    : changeCallback (std::move (onChange)), serverBase (serverBaseAddress.trim()),
      openStream (streamOpener != nullptr ? std::move (streamOpener) : StreamOpener (openWebStream)),
      transfer (std::make_shared<TransferControl>())
{
}

UpdateChecker::~UpdateChecker()
{
    aliveToken.reset();

    // The job holds its own references; cancelling is enough, and a late answer finds the token gone.
    transfer->cancel();
}

void UpdateChecker::checkForUpdate()
{
    std::weak_ptr<bool> weakAlive = aliveToken;
    fetchLatestVersionAsync (
        [this, weakAlive] (juce::String version)
        {
            if (weakAlive.expired())
                return;
            handleReceivedVersion (version);
        });
}

bool UpdateChecker::fetchLatestVersionAsync (std::function<void (juce::String)> onResult)
{
    if (! isUsableServerAddress (serverBase))
        return false;

    sharedPool().addJob (new QueryJob (serverBase + "/version", openStream, std::move (onResult), transfer),
                         true);
    return true;
}

juce::String UpdateChecker::getLatestVersion() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return latestVersion;
}

void UpdateChecker::handleReceivedVersion (const juce::String& version)
{
    const auto packed = parseVersion (version);
    if (! packed.has_value() || *packed <= kOwnPackedVersion)
        return;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        latestVersion = version;
    }

    if (changeCallback)
        changeCallback();
}

std::optional<int> UpdateChecker::parseVersion (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ".", "");
    if (tokens.size() != 3)
        return std::nullopt;

    int packed = 0;
    for (const auto& token : tokens)
    {
        if (token.isEmpty() || ! token.containsOnly ("0123456789"))
            return std::nullopt;

        // Accumulate digit by digit with an early stop, so a long digit string cannot overflow.
        int value = 0;
        for (auto c : token)
        {
            value = value * 10 + (int) (c - '0');
            if (value > 255)
                return std::nullopt;
        }
        packed = packed * 256 + value;
    }
    return packed;
}

bool UpdateChecker::isUsableServerAddress (const juce::String& address)
{
    if (! address.startsWithIgnoreCase ("https://"))
        return false;
    const auto host = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
    return host.isNotEmpty() && ! address.containsAnyOf (" \t\r\n");
}

juce::String UpdateChecker::extractLatestVersion (const juce::String& reply)
{
    const auto json = juce::JSON::parse (reply);
    if (! json.isObject())
        return {};
    const auto value = json.getProperty ("latestVersion", {});
    return value.isVoid() ? juce::String() : value.toString();
}
