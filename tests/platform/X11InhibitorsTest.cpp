// X11's presence as the program assembles it (CPresenceSource for the x11 backend), on a private
// Xvfb and a private session bus: the recorder's sampler tells the focused window, a media player
// of that program playing keeps the time counting and one of another program does not, and
// where GNOME's session manager answers it decides instead of the players.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/desktop/DesktopPresence.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/linux/ProcProcessInfo.h"
#include "platform/x11/X11Backend.h"
#include "recording/ActivitySampler.h"
#include "tests/platform/SessionBusMock.h"
#include "tests/platform/XvfbServer.h"

namespace vesmar {
namespace {

const QString kPlayerName = QStringLiteral("org.mpris.MediaPlayer2.film");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kSession = QStringLiteral("org.gnome.SessionManager");
const QString kSessionPath = QStringLiteral("/org/gnome/SessionManager");

class X11InhibitorsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_server = new XvfbServer;
        // The program's sources take the display and the session bus from the environment,
        // before either is first used.
        if (!s_server->display().empty()) ::setenv("DISPLAY", s_server->display().c_str(), 1);
        CSessionBusMock::SetUpOnce("x11_inhibitors_test");
        if (!CSessionBusMock::address().isEmpty()) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", CSessionBusMock::address().toUtf8().constData(),
                     1);
        }
    }
    static void TearDownTestSuite() {
        CSessionBusMock::TearDownOnce();
        delete s_server;
    }

    void SetUp() override {
        ASSERT_FALSE(s_server->display().empty()) << "Xvfb did not start";
        if (CSessionBusMock::address().isEmpty()) {
            if (CSessionBusMock::toolsInstalled()) FAIL() << CSessionBusMock::whyNot();
            VESMAR_SKIP_UNLESS_CI() << CSessionBusMock::whyNot();
        }
        m_control = CSessionBusMock::Connect();
    }
    void TearDown() override {
        m_source.reset();
        if (m_player) CSessionBusMock::StopMock(m_player, kPlayerName);
        if (m_session) CSessionBusMock::StopMock(m_session, kSession);
    }

    // A player in status, its window 10 focused; window 11 is another program's.
    ProcessId StartPlayer(const QString& status) {
        m_player = CSessionBusMock::StartMock(
            kPlayerName, kPlayerPath, kPlayer,
            QStringLiteral("mock.AddProperty(MAIN_IFACE, 'PlaybackStatus', '%1')").arg(status));
        if (!m_player) return 0;
        const auto pid = static_cast<ProcessId>(m_player->processId());
        m_windows.windows[10] = {.owner = 0, .pid = pid, .caption = u"Film"};
        m_windows.windows[11] = {.owner = 0, .pid = std::nullopt, .caption = u"Notes"};
        m_windows.programNames[11] = u"editor";
        return pid;
    }
    void StartSessionManager(bool inhibited) {
        m_session = CSessionBusMock::StartMock(
            kSession, kSessionPath, kSession,
            QStringLiteral("mock.AddMethod(MAIN_IFACE, 'IsInhibited', 'u', 'b', 'ret = %1')")
                .arg(inhibited ? QStringLiteral("args[0] == 8") : QStringLiteral("False")));
    }

    CPresenceSource& StartSource() {
        m_source = std::make_unique<CPresenceSource>(&m_backend, m_processes);
        m_sampler.NoteFocusIn(&m_source->focus());
        return *m_source;
    }
    // The tick as the recorder runs it: the presence is read, then the focused window.
    bool Tick(WindowId focused) {
        const PresenceReading reading = m_source->presence().Read();
        EXPECT_TRUE(reading.msSinceInput.has_value());
        m_windows.foreground = focused;
        m_sampler.ReadForeground();
        return reading.idleInhibited;
    }
    // Ticks until the reading says inhibited (or not); true when it did within ten seconds.
    bool TicksUntil(WindowId focused, bool inhibited) {
        return AwaitCondition([&] { return Tick(focused) == inhibited; });
    }

    static inline XvfbServer* s_server = nullptr;
    QDBusConnection m_control{QString()};
    FakeWindowSystem m_windows;
    const BackendEntry m_backend = X11Backend();
    ProcProcessInfo m_processes;
    CActivitySampler m_sampler{m_windows, m_processes};
    std::unique_ptr<QProcess> m_player;
    std::unique_ptr<QProcess> m_session;
    std::unique_ptr<CPresenceSource> m_source;
};

TEST_F(X11InhibitorsTest, TheFocusedProgramsPlayingPlayerKeepsCounting) {
    ASSERT_NE(StartPlayer(QStringLiteral("Playing")), 0u);
    StartSource();
    EXPECT_TRUE(TicksUntil(10, true));
    // The focus moves to another program: the film goes on in the background.
    Tick(11);
    EXPECT_FALSE(Tick(11));
    Tick(10);
    EXPECT_TRUE(Tick(10));

    CSessionBusMock::Call(
        m_control, kPlayerName, kPlayerPath, QStringLiteral("org.freedesktop.DBus.Mock"),
        QStringLiteral("UpdateProperties"),
        {kPlayer, QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}}});
    EXPECT_TRUE(TicksUntil(10, false));
}

#ifdef VESMAR_BACKEND_GNOME
// GNOME's session manager sees every inhibitor, so where it answers the players are not asked.
TEST_F(X11InhibitorsTest, GnomesSessionManagerDecidesWhereItAnswers) {
    ASSERT_NE(StartPlayer(QStringLiteral("Playing")), 0u);
    StartSessionManager(true);
    StartSource();
    // Another program has the focus, so the players say no: GNOME's word is heard.
    EXPECT_TRUE(TicksUntil(11, true));
    // GNOME's inhibitor is released while the focused program plays: the players would say yes.
    CSessionBusMock::Call(m_control, kSession, kSessionPath,
                          QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"),
                          {kSession, QStringLiteral("IsInhibited"), QStringLiteral("u"),
                           QStringLiteral("b"), QStringLiteral("ret = False")});
    EXPECT_TRUE(TicksUntil(10, false));
}
#endif

}  // namespace
}  // namespace vesmar
