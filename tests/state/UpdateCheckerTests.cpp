/*
 * Tests UpdateChecker, which fetches a version reply on a shared pool thread and announces a newer
 * version on the message thread. FakeServer and FakeStream stand in for the network: the opener
 * makes a FakeStream per request, serving the reply in pieces and optionally stalling in connect()
 * or its first read() until resume is signalled. A test starts a check, uses waitForIdlePool as a
 * barrier for the queued job, then runPostedMessages to deliver what it posted, before reading
 * getLatestVersion and the announce count. Other tests cover version parsing, reply extraction,
 * address checks, and deleting the checker during or after a request.
 */
#include "state/UpdateChecker.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
/** How long a test waits for the pool thread before it fails instead of hanging. */
constexpr int kPatienceMs = 30000;

/** Returns once the shared pool has run and deleted every query queued before: it has one thread
    and takes jobs in order, and a job keeps its copy of the opener until it is deleted. */
bool waitForIdlePool()
{
    // Its destructor signals the event. The token is captured only by the barrier's opener, so the
    // event fires when the job holding the last copy of that opener is deleted. With one thread
    // taking jobs in order, that is after every earlier job.
    struct SignalWhenGone
    {
        explicit SignalWhenGone (std::shared_ptr<juce::WaitableEvent> e) : event (std::move (e)) {}
        ~SignalWhenGone() { event->signal(); }
        std::shared_ptr<juce::WaitableEvent> event;
    };

    auto gone = std::make_shared<juce::WaitableEvent>();
    {
        auto token = std::make_shared<SignalWhenGone> (gone);
        // The barrier checker leaves scope at once, while its queued job keeps the opener and
        // token alive until it runs. The opener returns an empty stream pointer, so this job
        // touches no network.
        UpdateChecker barrier ({}, "https://barrier.invalid",
                               [token] (const juce::String&)
                               { return std::unique_ptr<UpdateChecker::ReplyStream>(); });
        // A refused request queues no job, and waiting for the token would only time out.
        if (!barrier.fetchLatestVersionAsync ([] (juce::String) {}))
            return false;
    }
    // Waits twice the patience because a FakeStream stalled ahead of this job may itself wait
    // kPatienceMs before going on, and a single patience could expire first.
    return gone->wait (2 * kPatienceMs); // outlasts a stalled fake stream giving up
}

/** Runs every message already posted to this thread (the message thread). */
void runPostedMessages()
{
    // With true, each call returns false at once when nothing is waiting, so the loop stops when
    // the queue is drained.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** An update server in memory. Its stream serves `reply` in pieces of up to `pieceBytes`; it can stop
    in connect() or in its first read() until `resume` is signalled, which its cancel() does unless
    the reply is to arrive regardless. */
struct FakeServer
{
    enum class Stall
    {
        none,
        connecting,
        reading
    };

    juce::String reply = R"({"latestVersion":"1.2.0"})";
    bool statusOk = true;
    Stall stall = Stall::none;
    // When false, cancel() neither wakes a stall nor makes read() return 0, so a stalled read
    // still delivers data after the checker is gone.
    bool cancelResumes = true;
    // The default 25-byte reply is served as 10, 10 and 5 bytes, then 0.
    int pieceBytes = 10;
    // Atomic because read() runs on the pool thread while the test reads the total on its own
    // thread.
    std::atomic<int> bytesServed{0};

    juce::WaitableEvent stalled, resume;
    // Records whether the stall ended through resume being signalled rather than through the
    // patience running out.
    std::atomic<bool> resumedInTime{false};
    std::atomic<int> cancels{0};
    juce::StringArray requestedUrls;

    static UpdateChecker::StreamOpener opener (std::shared_ptr<FakeServer> server);
};

class FakeStream : public UpdateChecker::ReplyStream
{
public:
    explicit FakeStream (std::shared_ptr<FakeServer> s)
        : server (std::move (s)), bytes (server->reply.toStdString())
    {
    }

    bool connect() override
    {
        stallAt (FakeServer::Stall::connecting);
        // A cancel arriving during the connect stall makes connect() fail even when statusOk is
        // true.
        return server->statusOk && !cancelled;
    }

    int read (void* destBuffer, int maxBytes) override
    {
        stallAt (FakeServer::Stall::reading);
        // After a cancel, reads end the stream with 0 bytes unless cancelResumes is false.
        if (cancelled && server->cancelResumes)
            return 0;
        // Takes the least of the caller's room, the piece size and what is left. Once position
        // reaches the end, count is 0, which ends the reply.
        const auto count = juce::jmin (maxBytes, server->pieceBytes, (int)(bytes.size() - position));
        std::memcpy (destBuffer, bytes.data() + position, (size_t)count);
        position += (size_t)count;
        server->bytesServed += count;
        return count;
    }

    void cancel() override
    {
        cancelled = true;
        ++server->cancels;
        if (server->cancelResumes)
            server->resume.signal();
    }

private:
    void stallAt (FakeServer::Stall where)
    {
        // Stalls once per stream and only at the configured point; later calls pass straight
        // through.
        if (server->stall != where || hasStalled)
            return;
        hasStalled = true;
        server->stalled.signal();
        // Blocks the pool thread until cancel() or the test signals resume, or until the patience
        // expires.
        server->resumedInTime = server->resume.wait (kPatienceMs);
    }

    const std::shared_ptr<FakeServer> server;
    const std::string bytes;
    size_t position = 0;
    bool hasStalled = false;
    // Atomic because cancel() comes from the thread deleting the checker while connect() and
    // read() run on the pool thread.
    std::atomic<bool> cancelled{false};
};

UpdateChecker::StreamOpener FakeServer::opener (std::shared_ptr<FakeServer> server)
{
    // Each request records its URL and gets a fresh stream over the same server. Reply and
    // counters are shared across streams, while stall state and position belong to each stream.
    return [server] (const juce::String& url)
    {
        server->requestedUrls.add (url);
        return std::make_unique<FakeStream> (server);
    };
}

/** A reply of exactly `size` bytes: a version answer padded with spaces. */
juce::String replyOfSize (int size)
{
    const juce::String answer (R"({"latestVersion":"1.2.0"})");
    // For example, replyOfSize (30) appends five spaces to the 25-byte answer.
    return answer + juce::String::repeatedString (" ", size - answer.length());
}

/** A checker that asks `server` and counts its change callbacks. */
struct CheckerOnFakeServer
{
    explicit CheckerOnFakeServer (std::shared_ptr<FakeServer> s)
        : server (std::move (s)),
          checker (std::make_unique<UpdateChecker> (
              [this]
              {
                  // The change callback must arrive on the message thread, which is the test
                  // thread that runs runPostedMessages.
                  EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                  ++announced;
              },
              "https://updates.example.com", FakeServer::opener (server)))
    {
    }

    std::shared_ptr<FakeServer> server;
    int announced = 0;
    std::unique_ptr<UpdateChecker> checker;
};
} // namespace

TEST (UpdateCheckerThreads, VersionValidation)
{
    // Packed values give each of the three parts one byte, so 256 in any part is refused.
    struct Case { const char* text; int packed; };  // packed -1: refused
    const Case cases[] = {
        {"1.1.1", 0x10101}, {"1.1.0", 0x10100}, {"1.0.9", 0x10009}, {"2.0.0", 0x20000},
        {"255.255.255", 0xffffff}, {"2.0", -1}, {"1.2.3.4", -1}, {"1.2.x", -1}, {"1.256.0", -1},
        {" 1.2.0", -1}, {"v1.2.0", -1}, {"2", -1}, {"", -1}, {"1..2", -1}, {"1.2.", -1},
        {"-1.2.3", -1}, {"1.2.+3", -1}, {"1.2.99999999999999999999999", -1}, {"01.002.003", 0x10203},
    };
    for (const auto& c : cases)
    {
        const auto parsed = UpdateChecker::parseVersion (c.text);
        if (c.packed < 0)
            EXPECT_FALSE (parsed.has_value()) << c.text;
        else
            EXPECT_EQ (parsed.value_or (-1), c.packed) << c.text;
    }
}

TEST (UpdateCheckerThreads, OnlyNewerAcceptableVersionsAreKeptAndAnnounced)
{
    int announced = 0;
    UpdateChecker checker ([&announced] { ++announced; }, {});
    // Malformed strings and versions that are not new enough are refused alike: none is kept or
    // announced.
    for (const char* refused : {"1.1.0", "1.0.9", "2.0", "1.256.0", "1.2.x"})
        checker.handleReceivedVersion (refused);
    EXPECT_EQ (announced, 0);
    EXPECT_TRUE (checker.getLatestVersion().isEmpty());

    // 1.1.1 is accepted, kept and announced exactly once.
    checker.handleReceivedVersion ("1.1.1");
    EXPECT_EQ (announced, 1);
    EXPECT_EQ (checker.getLatestVersion(), "1.1.1");
}

TEST (UpdateCheckerThreads, RepliesAndAddresses)
{
    EXPECT_EQ (UpdateChecker::extractLatestVersion (R"({"latestVersion":"1.2.3","other":1})"), "1.2.3");
    // A numeric value comes back as its text; a top-level array, non-JSON text or a missing key
    // yields an empty string.
    EXPECT_EQ (UpdateChecker::extractLatestVersion (R"({"latestVersion":2})"), "2");
    EXPECT_EQ (UpdateChecker::extractLatestVersion (R"(["latestVersion"])"), "");
    EXPECT_EQ (UpdateChecker::extractLatestVersion ("not json"), "");
    EXPECT_EQ (UpdateChecker::extractLatestVersion ("{}"), "");

    EXPECT_TRUE (UpdateChecker::isUsableServerAddress ("https://updates.example.com"));
    EXPECT_TRUE (UpdateChecker::isUsableServerAddress ("https://updates.example.com/api"));
    EXPECT_FALSE (UpdateChecker::isUsableServerAddress (""));
    // Only https with a host passes; plain http, other schemes and a bare scheme are refused.
    EXPECT_FALSE (UpdateChecker::isUsableServerAddress ("http://updates.example.com"));
    EXPECT_FALSE (UpdateChecker::isUsableServerAddress ("file:///etc/passwd"));
    EXPECT_FALSE (UpdateChecker::isUsableServerAddress ("https://"));
}

TEST (UpdateCheckerThreads, NoRequestWithoutAServerAddress)
{
    UpdateChecker checker ([] {}, {});
    EXPECT_FALSE (checker.fetchLatestVersionAsync ([] (juce::String) {}));
    // fetchLatestVersionAsync returns false for an empty or http address, so no request starts.
    UpdateChecker insecure ([] {}, "http://127.0.0.1:1");
    EXPECT_FALSE (insecure.fetchLatestVersionAsync ([] (juce::String) {}));
}

TEST (UpdateCheckerThreads, DeletingTheCheckerMidRequestNeitherCrashesNorStalls)
{
    // A server that accepts the connection and never answers: the TLS handshake hangs.
    juce::StreamingSocket server;
    // Port 0 lets the system pick a free port, which getBoundPort reads back.
    ASSERT_TRUE (server.createListener (0, "127.0.0.1"));
    const int port = server.getBoundPort();
    std::atomic<bool> stop {false};
    std::thread acceptor ([&] {
        // Accepted sockets are held here, so each connection stays open without any reply.
        std::vector<std::unique_ptr<juce::StreamingSocket>> held;
        while (! stop.load())
            if (server.waitUntilReady (true, 50) == 1)
                if (auto* s = server.waitForNextConnection())
                    held.emplace_back (s);
    });

    bool called = false;
    auto checker = std::make_unique<UpdateChecker> ([&called] { called = true; },
                                                    "https://127.0.0.1:" + juce::String (port));
    checker->checkForUpdate();
    // Gives the pool job time to connect and block before the checker is deleted.
    juce::Thread::sleep (300);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    // Deletion must not wait for the blocked network call; 2500 ms bounds how long it may take.
    EXPECT_LT (elapsed, 2500.0) << "destruction waited for the network";

    pumpMessages (100);
    EXPECT_FALSE (called);
    // The blocked job must still end on its own: the barrier succeeds only once that job has been
    // deleted.
    EXPECT_TRUE (waitForIdlePool());

    // The acceptor polls every 50 ms, so it sees stop within one wait and can be joined.
    stop = true;
    server.close();
    acceptor.join();
}

TEST (UpdateCheckerThreads, ARepliedVersionReachesTheMessageThread)
{
    struct Case
    {
        const char* name;
        juce::String reply;
        bool statusOk;
        juce::String expected;
    };
    const Case cases[] = {
        {"a short reply read in pieces", R"({"latestVersion":"1.2.0"})", true, "1.2.0"},
        {"a reply as long as the cap", replyOfSize (UpdateChecker::kMaxReplyBytes), true, "1.2.0"},
        {"a reply one byte over the cap", replyOfSize (UpdateChecker::kMaxReplyBytes + 1), true, ""},
        {"no connection or a status other than 200", R"({"latestVersion":"1.2.0"})", false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto server = std::make_shared<FakeServer>();
        server->reply = c.reply;
        server->statusOk = c.statusOk;
        CheckerOnFakeServer fixture (server);

        fixture.checker->checkForUpdate();
        // The job posts to the message thread, so posted messages are run only after the pool is
        // idle.
        ASSERT_TRUE (waitForIdlePool());
        runPostedMessages();

        EXPECT_EQ (fixture.checker->getLatestVersion(), c.expected);
        EXPECT_EQ (fixture.announced, c.expected.isNotEmpty() ? 1 : 0);
        // Each check requests exactly one URL: the server address with "/version" appended.
        EXPECT_EQ (server->requestedUrls, juce::StringArray ("https://updates.example.com/version"));
    }
}

TEST (UpdateCheckerThreads, DeletingTheCheckerAfterAnOversizedReplyWasRefused)
{
    // A large page is refused and its stream destroyed; the checker must not reach it when it goes.
    auto server = std::make_shared<FakeServer>();
    // A reply of eight times the cap.
    server->reply = replyOfSize (8 * UpdateChecker::kMaxReplyBytes);
    CheckerOnFakeServer fixture (server);

    fixture.checker->checkForUpdate();
    ASSERT_TRUE (waitForIdlePool());
    runPostedMessages();
    EXPECT_TRUE (fixture.checker->getLatestVersion().isEmpty());

    fixture.checker.reset();
    // cancels stays 0: deleting the checker finds no live stream to cancel.
    EXPECT_EQ (server->cancels.load(), 0);
}

TEST (UpdateCheckerThreads, DeletingTheCheckerCancelsAStalledTransfer)
{
    for (const auto stall : {FakeServer::Stall::connecting, FakeServer::Stall::reading})
    {
        SCOPED_TRACE (stall == FakeServer::Stall::connecting ? "connecting" : "reading");
        auto server = std::make_shared<FakeServer>();
        server->stall = stall;
        CheckerOnFakeServer fixture (server);

        fixture.checker->checkForUpdate();
        // Deletion waits until the stream is blocked on the pool thread, so it lands mid-transfer.
        ASSERT_TRUE (server->stalled.wait (kPatienceMs));
        fixture.checker.reset();

        ASSERT_TRUE (waitForIdlePool());
        EXPECT_EQ (server->cancels.load(), 1);
        // resumedInTime true means the stall ended through cancel()'s signal, not the patience.
        EXPECT_TRUE (server->resumedInTime.load()) << "the transfer was not cancelled";
        runPostedMessages();
        EXPECT_EQ (fixture.announced, 0);
    }
}

TEST (UpdateCheckerThreads, AReplyLandingAfterTheCheckerIsGoneIsDropped)
{
    {
        SCOPED_TRACE ("posted to the message thread before the checker went");
        auto server = std::make_shared<FakeServer>();
        CheckerOnFakeServer fixture (server);

        fixture.checker->checkForUpdate();
        ASSERT_TRUE (waitForIdlePool());
        // The job's result is already posted but not yet run when the checker goes, and the posted
        // message must then announce nothing.
        fixture.checker.reset();
        runPostedMessages();
        EXPECT_EQ (fixture.announced, 0);
    }
    {
        SCOPED_TRACE ("read in full after the checker went");
        auto server = std::make_shared<FakeServer>();
        server->stall = FakeServer::Stall::reading;
        server->cancelResumes = false;
        // The stalled read delivers the whole answer, so a version is in hand when the job checks
        // whether its checker is still there.
        server->pieceBytes = server->reply.length();
        CheckerOnFakeServer fixture (server);

        fixture.checker->checkForUpdate();
        ASSERT_TRUE (server->stalled.wait (kPatienceMs));
        // The checker is deleted before resume, so the whole reply is read after it is gone.
        // cancelResumes being false keeps read() serving bytes.
        fixture.checker.reset();
        server->resume.signal();

        ASSERT_TRUE (waitForIdlePool());
        // All 25 bytes were served, so the job held a complete version yet announced nothing.
        EXPECT_EQ (server->bytesServed.load(), server->reply.length());
        runPostedMessages();
        EXPECT_EQ (fixture.announced, 0);
    }
}
