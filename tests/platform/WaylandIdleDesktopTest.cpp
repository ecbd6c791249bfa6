// The Wayland idle source on real headless compositors. On sway (1.7 offers org_kde_kwin_idle):
// input from a virtual keyboard (wtype) resumes it, a second without input makes it idle with
// the last input dated within a moment, and a window taking an idle inhibitor (sway's
// inhibit_idle) while the user is idle is told by the probe until it lets go. On kwin_wayland
// (5.27 offers ext_idle_notifier_v1, and its virtual session has no input device): it binds that
// and goes idle, with no inhibitor taken for held. Each is skipped when its compositor or tools are
// missing. Skipped when sway or wtype is missing. About fifteen seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "platform/wayland/WaylandIdlePresence.h"
#include "tests/support/MissingTool.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using Clock = std::chrono::steady_clock;

std::string SessionScript() {
    return std::string(VESMAR_SOURCE_DIR) + "/tests/wayland/sway-session.sh";
}

bool Installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// A headless sway as uid 65534, through the end-to-end tests' own script.
class Sway {
  public:
    Sway() {
        m_dir = m_work.path() + "/sway";
        // sway's user goes through the work folder to its runtime folder.
        std::system(("chmod 0755 '" + m_work.path() + "'").c_str());
        m_started = std::system(("'" + SessionScript() + "' start '" + m_dir + "'").c_str()) == 0;
        if (!m_started) return;
        std::ifstream env(m_dir + "/session.env");
        for (std::string line; std::getline(env, line);) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) m_env[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    ~Sway() { std::system(("'" + SessionScript() + "' stop '" + m_dir + "'").c_str()); }
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    bool started() const { return m_started; }
    std::string display() const { return m_env.at("WAYLAND_DISPLAY"); }
    // Runs command with the session's variables; true when it succeeded.
    bool Run(const std::string& command) const {
        return std::system(("WAYLAND_DISPLAY='" + m_env.at("WAYLAND_DISPLAY") + "' SWAYSOCK='" +
                            m_env.at("SWAYSOCK") + "' " + command + " >/dev/null 2>&1")
                               .c_str()) == 0;
    }

  private:
    testing::TempFolder m_work;
    std::string m_dir;
    bool m_started = false;
    std::map<std::string, std::string> m_env;
};

// Reads every 100 ms until done() holds for a reading, at most seconds; that reading, or the last.
template <typename Done>
PresenceReading ReadUntil(CWaylandIdlePresence& presence, int seconds, Done done) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    PresenceReading reading = presence.Read();
    while (!done(reading) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reading = presence.Read();
    }
    return reading;
}

bool Idle(const PresenceReading& r) { return r.msSinceInput.value_or(0) > 0; }
bool Active(const PresenceReading& r) { return r.msSinceInput == 0; }

TEST(WaylandIdleSway, FollowsInputAndInhibitors) {
    if (!Installed("sway") || !Installed("wtype") || !Installed("foot")) {
        VESMAR_SKIP_UNLESS_CI() << "needs sway, wtype and foot";
    }
    Sway sway;
    ASSERT_TRUE(sway.started()) << "sway did not start (its log is above)";
    std::string whyNot;
    CWaylandIdlePresence presence(sway.display(), whyNot);
    ASSERT_TRUE(presence.available()) << whyNot;
    EXPECT_FALSE(presence.protocol().empty());
    std::printf("sway offers %s\n", presence.protocol().c_str());

    // Nobody types: idle after the timeout.
    ASSERT_TRUE(Idle(ReadUntil(presence, 10, Idle)));

    // A key from the virtual keyboard: active again; then, a second later, idle with the last
    // input dated at the key, within the time between two readings.
    // The key falls somewhere while wtype runs, which takes over a second on a busy machine.
    const auto typing = Clock::now();
    ASSERT_TRUE(sway.Run("wtype x"));
    const auto typed = Clock::now();
    ASSERT_TRUE(Active(ReadUntil(presence, 10, Active)));
    const PresenceReading idle = ReadUntil(presence, 10, Idle);
    ASSERT_TRUE(Idle(idle));
    const auto since = [](Clock::time_point then) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count();
    };
    EXPECT_LE(*idle.msSinceInput, since(typing));
    EXPECT_GE(*idle.msSinceInput, kIdleNotificationTimeoutMs);
    EXPECT_GE(*idle.msSinceInput, since(typed) - 1000) << "a reading's delay at most";

    // A window takes an idle inhibitor while nobody types (a video that plays on): within a few
    // readings the probe tells it, and it stays told while the inhibitor is held.
    ASSERT_TRUE(sway.Run("swaymsg exec \"foot -a vesmar-watcher sleep 60\""));
    bool mapped = false;
    // foot's first frame takes a few seconds on a busy machine: 30 s of room.
    const auto mapDeadline = Clock::now() + std::chrono::seconds(30);
    while (!mapped && Clock::now() < mapDeadline) {
        mapped = sway.Run("swaymsg '[app_id=vesmar-watcher] inhibit_idle open'");
        if (!mapped) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(mapped) << "foot's window (app_id vesmar-watcher) did not appear within 30 s";
    const auto inhibited = [](const PresenceReading& r) { return r.idleInhibited; };
    ASSERT_TRUE(ReadUntil(presence, 10, inhibited).idleInhibited);
    const PresenceReading watching =
        ReadUntil(presence, 4, [](const PresenceReading& r) { return !r.idleInhibited; });
    EXPECT_TRUE(watching.idleInhibited) << "the inhibitor was lost while still held";

    // The inhibitor let go: idle, counted from about the moment it went.
    const auto released = Clock::now();
    ASSERT_TRUE(sway.Run("swaymsg '[app_id=vesmar-watcher] inhibit_idle none'"));
    const PresenceReading after =
        ReadUntil(presence, 10, [](const PresenceReading& r) { return !r.idleInhibited; });
    EXPECT_FALSE(after.idleInhibited);
    EXPECT_TRUE(Idle(after));
    const auto sinceRelease =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - released).count();
    EXPECT_LE(after.msSinceInput.value_or(0), sinceRelease);
    EXPECT_TRUE(presence.available());
}

// A kwin_wayland --virtual in a session bus of its own, ended by the test through a file its
// session command waits for. Debian gives kwin_wayland a file capability that a container may not
// grant: a copy without it, under the same name, runs.
class KWin {
  public:
    KWin() {
        const std::string& w = m_work.path();
        m_started =
            std::system(("mkdir -p '" + w + "/bin' '" + w + "/run' && chmod 0700 '" + w +
                         "/run' && cp \"$(command -v kwin_wayland)\" '" + w + "/bin/kwin_wayland'")
                            .c_str()) == 0 &&
            std::system(("cd '" + w + "' && HOME='" + w + "' XDG_RUNTIME_DIR='" + w +
                         "/run' timeout 120 dbus-run-session -- '" + w +
                         "/bin/kwin_wayland' --virtual --no-lockscreen --no-global-shortcuts "
                         "--socket wl-vesmar-idle --exit-with-session \"sh -c 'until [ -e " +
                         w + "/stop ]; do sleep 0.1; done'\" >'" + w + "/kwin.log' 2>&1 &")
                            .c_str()) == 0;
        for (int i = 0; i < 300 && m_started && !Up(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        m_started = m_started && Up();
    }
    ~KWin() {
        std::system(("touch '" + m_work.path() + "/stop'").c_str());
        // The session command ends within a tenth of a second, and kwin_wayland with it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    KWin(const KWin&) = delete;
    KWin& operator=(const KWin&) = delete;

    bool started() const { return m_started; }
    std::string display() const { return m_work.path() + "/run/wl-vesmar-idle"; }

  private:
    bool Up() const { return std::ifstream(display() + ".lock").good(); }

    testing::TempFolder m_work;
    bool m_started = false;
};

TEST(WaylandIdleKWin, ReadsExtIdleNotifier) {
    if (!Installed("kwin_wayland") || !Installed("dbus-run-session")) {
        VESMAR_SKIP_UNLESS_CI() << "needs kwin_wayland and dbus-run-session";
    }
    KWin kwin;
    ASSERT_TRUE(kwin.started()) << "kwin_wayland opened no socket within 30 s";
    std::string whyNot;
    CWaylandIdlePresence presence(kwin.display(), whyNot);
    ASSERT_TRUE(presence.available()) << whyNot;
    EXPECT_EQ(presence.protocol(), "ext_idle_notifier_v1");
    const PresenceReading idle = ReadUntil(presence, 10, Idle);
    ASSERT_TRUE(Idle(idle));
    EXPECT_GE(*idle.msSinceInput, kIdleNotificationTimeoutMs);
    EXPECT_FALSE(idle.idleInhibited);
    // No window holds an inhibitor: the probes go idle, and none is taken for one.
    const PresenceReading later =
        ReadUntil(presence, 3, [](const PresenceReading& r) { return r.idleInhibited; });
    EXPECT_FALSE(later.idleInhibited);
    EXPECT_GE(later.msSinceInput.value_or(0), *idle.msSinceInput + 2000);
    EXPECT_TRUE(presence.available());
}

}  // namespace
}  // namespace vesmar
