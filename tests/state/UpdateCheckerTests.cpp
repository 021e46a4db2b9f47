#include "state/UpdateChecker.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

TEST (UpdateCheckerThreads, VersionValidation)
{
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
    for (const char* refused : {"1.1.0", "1.0.9", "2.0", "1.256.0", "1.2.x"})
        checker.handleReceivedVersion (refused);
    EXPECT_EQ (announced, 0);
    EXPECT_TRUE (checker.getLatestVersion().isEmpty());

    checker.handleReceivedVersion ("1.1.1");
    EXPECT_EQ (announced, 1);
    EXPECT_EQ (checker.getLatestVersion(), "1.1.1");
}

TEST (UpdateCheckerThreads, RepliesAndAddresses)
{
    EXPECT_EQ (UpdateChecker::extractLatestVersion (R"({"latestVersion":"1.2.3","other":1})"), "1.2.3");
    EXPECT_EQ (UpdateChecker::extractLatestVersion (R"({"latestVersion":2})"), "2");
    EXPECT_EQ (UpdateChecker::extractLatestVersion (R"(["latestVersion"])"), "");
    EXPECT_EQ (UpdateChecker::extractLatestVersion ("not json"), "");
    EXPECT_EQ (UpdateChecker::extractLatestVersion ("{}"), "");

    EXPECT_TRUE (UpdateChecker::isUsableServerAddress ("https://updates.example.com"));
    EXPECT_TRUE (UpdateChecker::isUsableServerAddress ("https://updates.example.com/api"));
    EXPECT_FALSE (UpdateChecker::isUsableServerAddress (""));
    EXPECT_FALSE (UpdateChecker::isUsableServerAddress ("http://updates.example.com"));
    EXPECT_FALSE (UpdateChecker::isUsableServerAddress ("file:///etc/passwd"));
    EXPECT_FALSE (UpdateChecker::isUsableServerAddress ("https://"));
}

TEST (UpdateCheckerThreads, NoRequestWithoutAServerAddress)
{
    UpdateChecker checker ([] {}, {});
    EXPECT_FALSE (checker.fetchLatestVersionAsync ([] (juce::String) {}));
    UpdateChecker insecure ([] {}, "http://127.0.0.1:1");
    EXPECT_FALSE (insecure.fetchLatestVersionAsync ([] (juce::String) {}));
}

TEST (UpdateCheckerThreads, DeletingTheCheckerMidRequestNeitherCrashesNorStalls)
{
    // A server that accepts the connection and never answers: the TLS handshake hangs.
    juce::StreamingSocket server;
    ASSERT_TRUE (server.createListener (0, "127.0.0.1"));
    const int port = server.getBoundPort();
    std::atomic<bool> stop {false};
    std::thread acceptor ([&] {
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
    juce::Thread::sleep (300);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_LT (elapsed, 2500.0) << "destruction waited for the network";

    pumpMessages (100);
    EXPECT_FALSE (called);

    stop = true;
    server.close();
    acceptor.join();
}
