#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/** Asks the update server once for the latest published version, on a one-thread pool, and keeps
    it when it is newer than this build. The server's base address is a build setting; an empty or
    non-https address means no request at all. */
class UpdateChecker
{
public:
    /** The plug-in's own version (the project version), packed as major·65536 + minor·256 + patch. */
    static constexpr int kOwnPackedVersion = JucePlugin_VersionCode;

    /** Largest reply read from the server; anything longer is not a version answer. */
    static constexpr int kMaxReplyBytes = 4096;

    /** Connection time-out, and the deadline of the whole request. */
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kRequestDeadlineMs = 10000;

    /** One request to the update server, driven by the query job on the pool thread. */
    class ReplyStream
    {
    public:
        virtual ~ReplyStream() = default;

        /** Connects; true when the server answered with status 200. */
        virtual bool connect() = 0;

        /** Reads up to `maxBytes` of the reply; 0 or less at its end, on failure or once cancelled. */
        virtual int read (void* destBuffer, int maxBytes) = 0;

        /** Called from another thread: makes a connect() or read() in progress return soon. */
        virtual void cancel() = 0;
    };

    /** Makes the stream for a request address without connecting it (so that it can be cancelled
        while it connects); nullptr when none can be made. Called on the pool thread. */
    using StreamOpener = std::function<std::unique_ptr<ReplyStream> (const juce::String& url)>;

    /** The plug-in's own opener: a juce::WebInputStream (a plain GET) with the connection time-out. */
    static std::unique_ptr<ReplyStream> openWebStream (const juce::String& url);

    /** `serverBaseAddress` defaults to the build setting; `onChange` runs on the message thread
        when a newer version has been received; an empty `streamOpener` means openWebStream. */
    explicit UpdateChecker (std::function<void()> onChange,
                            juce::String serverBaseAddress = juce::String (VORTELL_UPDATE_SERVER_URL),
                            StreamOpener streamOpener = openWebStream);
    ~UpdateChecker();

    /** Starts the one query; returns at once. Does nothing when no usable server address is set. */
    void checkForUpdate();

    /** Queues one job that fetches `latestVersion` and hands a non-empty one to `onResult` on the
        message thread. Returns false when no request was started. */
    bool fetchLatestVersionAsync (std::function<void (juce::String)> onResult);

    /** The newer version received so far, or empty. Any thread. */
    juce::String getLatestVersion() const;

    /** Validation and comparison of a received version text, on the message thread: stores it and
        calls the change callback when it is acceptable and newer than this build. */
    void handleReceivedVersion (const juce::String& version);

    /** Packed value of a strict "a.b.c" version (digits only, each part 0–255), or nothing. */
    static std::optional<int> parseVersion (const juce::String& text);

    /** True when the address may be asked: it must be an https:// address with a host. */
    static bool isUsableServerAddress (const juce::String& address);

    /** The `latestVersion` text of a JSON reply, or empty. */
    static juce::String extractLatestVersion (const juce::String& reply);

private:
    class QueryJob;
    struct TransferControl;

    std::function<void()> changeCallback;
    const juce::String serverBase;
    const StreamOpener openStream;
    mutable std::mutex mutex;
    juce::String latestVersion;
    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);
    std::shared_ptr<TransferControl> transfer;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
