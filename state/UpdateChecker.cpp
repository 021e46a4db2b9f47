#include "state/UpdateChecker.h"

/** The stream of the query in flight, shared by the job and the checker so that the checker's
    destructor can cancel a connection or read in progress instead of waiting for its time-out. */
struct UpdateChecker::TransferControl
{
    std::mutex mutex;
    juce::WebInputStream* stream = nullptr;
    bool cancelled = false;

    void cancel()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        cancelled = true;
        if (stream != nullptr)
            stream->cancel();
    }
};

/** The query on the pool thread. */
class UpdateChecker::QueryJob : public juce::ThreadPoolJob
{
public:
    QueryJob (juce::String urlToAsk, std::function<void (juce::String)> resultCallback,
              std::shared_ptr<TransferControl> controlToUse)
        : juce::ThreadPoolJob ("UpdateQuery"), url (std::move (urlToAsk)), onResult (std::move (resultCallback)),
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
        auto webStream = std::make_unique<juce::WebInputStream> (juce::URL (url), false);
        webStream->withConnectionTimeout (kConnectTimeoutMs);
        {
            const std::lock_guard<std::mutex> lock (control->mutex);
            if (control->cancelled)
                return {};
            control->stream = webStream.get();
        }

        juce::MemoryOutputStream reply;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kRequestDeadlineMs;
        if (webStream->connect (nullptr) && webStream->getStatusCode() == 200)
        {
            char buffer[512];
            while (! shouldExit() && ! isCancelled() && ! webStream->isExhausted() && juce::Time::getMillisecondCounter() < deadline)
            {
                const auto got = webStream->read (buffer, (int) sizeof (buffer));
                if (got <= 0)
                    break;
                reply.write (buffer, (size_t) got);
                if (reply.getDataSize() > (size_t) kMaxReplyBytes)
                    return {};
            }
        }

        {
            const std::lock_guard<std::mutex> lock (control->mutex);
            control->stream = nullptr;
        }
        return shouldExit() ? juce::String() : reply.toUTF8();
    }

    const juce::String url;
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

UpdateChecker::UpdateChecker (std::function<void()> onChange, juce::String serverBaseAddress)
    : changeCallback (std::move (onChange)), serverBase (serverBaseAddress.trim()),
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

    sharedPool().addJob (new QueryJob (serverBase + "/version", std::move (onResult), transfer), true);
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
