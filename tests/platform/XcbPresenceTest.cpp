// The X11 presence source on a private Xvfb: the server's idle count grows, XTEST input from
// xdotool resets it, and the server's screen saver switched on reads as locked.
#include "platform/x11/XcbPresence.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/platform/XvfbServer.h"

namespace vesmar {
namespace {

// Runs program on display to its end; its exit status, or -1.
int RunToEnd(const std::string& display, const std::string& program,
             const std::vector<std::string>& args) {
    const pid_t pid = StartProcess(program, args, display);
    if (pid <= 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Reads until the idle count reaches ms, for at most ten seconds; the last reading.
PresenceReading ReadUntilIdle(XcbPresence& presence, std::int64_t ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    PresenceReading reading = presence.Read();
    while (reading.msSinceInput.value_or(0) < ms && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        reading = presence.Read();
    }
    return reading;
}

class XcbPresenceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(server.display().empty()) << "Xvfb did not start"; }

    XvfbServer server;
};

TEST_F(XcbPresenceTest, InputFromXTestResetsTheIdleCount) {
    XcbPresence presence(server.display());
    ASSERT_TRUE(presence.available());
    const PresenceReading idle = ReadUntilIdle(presence, 300);
    ASSERT_GE(idle.msSinceInput.value_or(0), 300);
    EXPECT_FALSE(idle.locked);
    EXPECT_FALSE(idle.idleInhibited);

    ASSERT_EQ(RunToEnd(server.display(), "xdotool", {"mousemove", "17", "23"}), 0);
    const PresenceReading after = presence.Read();
    ASSERT_TRUE(after.msSinceInput.has_value());
    EXPECT_LT(*after.msSinceInput, *idle.msSinceInput);
}

TEST_F(XcbPresenceTest, TheServersScreenSaverReadsAsLocked) {
    XcbPresence presence(server.display());
    ASSERT_TRUE(presence.available());
    EXPECT_FALSE(presence.Read().locked);
    ASSERT_EQ(RunToEnd(server.display(), "xset", {"s", "activate"}), 0);
    EXPECT_TRUE(presence.Read().locked);
    // Input ends the saver, as it does for a user coming back.
    ASSERT_EQ(RunToEnd(server.display(), "xdotool", {"mousemove", "40", "40"}), 0);
    EXPECT_FALSE(presence.Read().locked);
}

TEST_F(XcbPresenceTest, AServerThatIsGoneSaysNothing) {
    XcbPresence presence(server.display());
    ASSERT_TRUE(presence.available());
    server.Kill();
    const PresenceReading reading = presence.Read();
    EXPECT_FALSE(presence.available());
    EXPECT_FALSE(reading.msSinceInput.has_value());
    EXPECT_FALSE(reading.locked);

    XcbPresence nowhere(":65000");
    EXPECT_FALSE(nowhere.available());
    EXPECT_FALSE(nowhere.Read().msSinceInput.has_value());
}

}  // namespace
}  // namespace vesmar
