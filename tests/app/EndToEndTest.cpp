// The real `vesmar` on Xvfb with openbox and two other programs' windows: switch between them,
// close Vesmar through the window manager and read both daily files byte by byte; start it
// again and see the day carry on; a second start only raises the first; SIGTERM saves.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const QString kVesmarTitle = QStringLiteral("Logging Application Time");

// What the window manager and xdotool say, trimmed; empty on failure. They work on the test's
// display, or on display when one is given.
QString RunTool(const QString& program, const QStringList& args, const QString& display = {}) {
    QProcess process;
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        process.setProcessEnvironment(environment);
    }
    process.start(program, args);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The id of the window with exactly this title, waiting for it to appear. xdotool gives up with
// an X error when some window goes away during its search (the web engine makes and drops
// windows while it starts), so a search that ends empty-handed is tried again.
QString WaitForWindow(const QString& title, const QString& display = {}) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString found = RunTool(QStringLiteral("xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--sync"),
                                       QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)},
                                      display)
                                  .section(u'\n', 0, 0);
        if (!found.isEmpty()) return found;
        QThread::msleep(200);
    }
    return {};
}

void Activate(const QString& title) {
    const QString window = WaitForWindow(title);
    ASSERT_FALSE(window.isEmpty()) << title.toStdString();
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

// One daily log file, read independently of the program's own reader: every byte accounted for.
struct LogFile {
    std::map<std::u16string, std::int64_t> seconds;
    std::string error;  // empty when the file is well formed
};

std::uint32_t U32(const QByteArray& bytes, qsizetype at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

LogFile ReadLog(const QString& path) {
    LogFile log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, "cannot open " + path.toStdString()};
    const QByteArray bytes = file.readAll();
    const QByteArray tag("V\0e\0s\0m\0a\0r\0", 12);
    if (bytes.size() < 16 || bytes.left(12) != tag) return {{}, "bad header"};
    const std::uint32_t count = U32(bytes, 12);
    qsizetype at = 16;
    std::u16string previous;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 4 > bytes.size()) return {{}, "record length cut off"};
        const std::uint32_t units = U32(bytes, at);
        at += 4;
        if (units == 0 || at + 2 * qsizetype(units) + 8 > bytes.size())
            return {{}, "record cut off"};
        std::u16string key;
        for (std::uint32_t u = 0; u < units; ++u) {
            key.push_back(
                static_cast<char16_t>(static_cast<std::uint8_t>(bytes[at + 2 * u]) |
                                      static_cast<std::uint8_t>(bytes[at + 2 * u + 1]) << 8));
        }
        at += 2 * units;
        if (key.back() != u'\0') return {{}, "key without its zero unit"};
        key.pop_back();
        if (key.find(u'\0') != std::u16string::npos) return {{}, "zero unit inside a key"};
        if (i > 0 && !(previous < key)) return {{}, "keys out of order"};
        previous = key;
        std::uint64_t value = 0;
        for (int b = 7; b >= 0; --b) value = value << 8 | static_cast<std::uint8_t>(bytes[at + b]);
        at += 8;
        const auto credited = static_cast<std::int64_t>(value);
        if (credited <= 0 || credited % 3 != 0) return {{}, "seconds not a positive multiple of 3"};
        log.seconds[key] = credited;
    }
    if (at != bytes.size()) return {{}, "bytes after the last record"};
    return log;
}

// For the test's output: what was recorded.
std::string Describe(const LogFile& log) {
    std::string text;
    for (const auto& [key, value] : log.seconds) {
        text += QString::fromStdU16String(key).toStdString() + "=" + std::to_string(value) + " ";
    }
    return text;
}

std::int64_t Sum(const LogFile& log) {
    std::int64_t total = 0;
    for (const auto& [key, value] : log.seconds) total += value;
    return total;
}

std::int64_t SecondsOf(const LogFile& log, const std::u16string& key) {
    const auto found = log.seconds.find(key);
    return found == log.seconds.end() ? 0 : found->second;
}

// A window focused for focusedMs, as the test counted it, is credited a 3-second tick for each
// tick that saw it: one tick more than the time holds when a tick falls at each end, and up to
// two fewer when the switches, made by other programs on a busy machine, eat into the time.
void ExpectCreditFor(const LogFile& log, const std::u16string& key, qint64 focusedMs) {
    const std::int64_t credited = SecondsOf(log, key);
    const std::int64_t focused = focusedMs / 1000;
    EXPECT_GE(credited, focused - 6)
        << QString::fromStdU16String(key).toStdString() << ", " << focusedMs << " ms focused";
    EXPECT_LE(credited, focused + 3)
        << QString::fromStdU16String(key).toStdString() << ", " << focusedMs << " ms focused";
}

class EndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& [program, title] :
             {std::pair{QStringLiteral("xmessage"), QStringLiteral("First window")},
              std::pair{QStringLiteral(VESMAR_TEST_WINDOW), QStringLiteral("Second window")}}) {
            auto* process = new QProcess();
            m_others.emplace_back(process);
            if (program == QStringLiteral("xmessage")) {
                process->start(program, {QStringLiteral("-title"), title, QStringLiteral("one")});
            } else {
                process->start(program, {title});
            }
            ASSERT_TRUE(process->waitForStarted());
            ASSERT_FALSE(WaitForWindow(title).isEmpty());
        }
    }
    void TearDown() override {
        for (auto& process : m_others) {
            process->kill();
            process->waitForFinished();
        }
    }

    QString LogPath(const char* kind) const {
        return QDir::homePath() + QStringLiteral("/Documents/Vesmar/Log/") +
               QDate::currentDate().toString(QStringLiteral("yy_MM_dd")) + u'_' +
               QString::fromLatin1(kind) + QStringLiteral(".log");
    }

    std::unique_ptr<QProcess> StartVesmar() {
        auto vesmar = std::make_unique<QProcess>();
        vesmar->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        vesmar->start(QStringLiteral(VESMAR_BINARY), {});
        EXPECT_TRUE(vesmar->waitForStarted());
        EXPECT_FALSE(WaitForWindow(kVesmarTitle).isEmpty());
        return vesmar;
    }

    std::vector<std::unique_ptr<QProcess>> m_others;
};

TEST_F(EndToEndTest, RecordsTwoProgramsSavesOnCloseAndCarriesOn) {
    QElapsedTimer running;
    running.start();
    auto vesmar = StartVesmar();
    QElapsedTimer focused;
    Activate(QStringLiteral("First window"));
    focused.start();
    QThread::sleep(7);
    Activate(QStringLiteral("Second window"));
    const qint64 firstMs = focused.restart();
    QThread::sleep(7);

    // A second start only raises the first one.
    QProcess second;
    second.start(QStringLiteral(VESMAR_BINARY), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    const qint64 secondMs = focused.elapsed();
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(vesmar->state(), QProcess::Running);

    RunTool(QStringLiteral("wmctrl"), {QStringLiteral("-c"), kVesmarTitle});
    ASSERT_TRUE(vesmar->waitForFinished(30000));
    EXPECT_EQ(vesmar->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vesmar->exitCode(), 0);

    const LogFile captions = ReadLog(LogPath("Caption"));
    const LogFile filenames = ReadLog(LogPath("Filename"));
    ASSERT_EQ(captions.error, "");
    ASSERT_EQ(filenames.error, "");
    std::printf("Caption: %s\nFilename: %s\n", Describe(captions).c_str(),
                Describe(filenames).c_str());
    ExpectCreditFor(captions, u"First window", firstMs);
    ExpectCreditFor(captions, u"Second window", secondMs);
    ExpectCreditFor(filenames, u"xmessage", firstMs);
    ExpectCreditFor(filenames, u"vesmar_test_window", secondMs);
    EXPECT_EQ(Sum(captions), Sum(filenames));
    // Nothing beyond the time the program ran: a tick at most for its very first moment.
    EXPECT_LE(Sum(captions), running.elapsed() / 1000 + 3);

    // Started again the same day, it goes on from the saved totals; SIGTERM saves as well.
    QElapsedTimer againRunning;
    againRunning.start();
    auto again = StartVesmar();
    Activate(QStringLiteral("First window"));
    QThread::sleep(5);
    again->terminate();
    ASSERT_TRUE(again->waitForFinished(30000));
    const qint64 againMs = againRunning.elapsed();
    EXPECT_EQ(again->exitCode(), 0);
    const LogFile later = ReadLog(LogPath("Caption"));
    const LogFile laterFiles = ReadLog(LogPath("Filename"));
    ASSERT_EQ(later.error, "");
    ASSERT_EQ(laterFiles.error, "");
    for (const auto& [key, value] : captions.seconds) {
        EXPECT_GE(later.seconds.count(key) ? later.seconds.at(key) : 0, value);
    }
    EXPECT_GT(later.seconds.at(u"First window"), captions.seconds.at(u"First window"));
    EXPECT_LE(Sum(later) - Sum(captions), againMs / 1000 + 3);
    EXPECT_EQ(Sum(later), Sum(laterFiles));
}

// A normal start, a few ticks and a close print nothing on the terminal: the web engine's and
// Qt's diagnostics stay out of the way (QTWEBENGINE_DISABLE_SANDBOX, set for the tests, makes
// one more of them). Qt's own options pass through the command line.
TEST_F(EndToEndTest, NormalRunIsSilentOnStandardError) {
    QProcess vesmar;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VESMAR_VERBOSE"));
    vesmar.setProcessEnvironment(environment);
    vesmar.start(QStringLiteral(VESMAR_BINARY),
                 {QStringLiteral("-platform"), QStringLiteral("xcb")});
    ASSERT_TRUE(vesmar.waitForStarted());
    ASSERT_FALSE(WaitForWindow(kVesmarTitle).isEmpty());
    QThread::sleep(7);  // two ticks
    RunTool(QStringLiteral("wmctrl"), {QStringLiteral("-c"), kVesmarTitle});
    ASSERT_TRUE(vesmar.waitForFinished(30000));
    EXPECT_EQ(vesmar.exitCode(), 0);
    EXPECT_EQ(vesmar.readAllStandardError().toStdString(), "");
    EXPECT_EQ(vesmar.readAllStandardOutput().toStdString(), "");
}

// The command line's own answers need no display at all.
TEST(EndToEndCommandLineTest, AnswersWithoutADisplay) {
    struct Case {
        QStringList arguments;
        int status;
        const char* out;  // start of standard output
        const char* err;  // start of standard error
    };
    const Case cases[] = {
        {{QStringLiteral("--version")}, 0, "vesmar ", ""},
        {{QStringLiteral("--help")}, 0, "usage: vesmar ", ""},
        {{QStringLiteral("--frobnicate")}, 2, "", "vesmar: unknown option '--frobnicate'\n"},
    };
    for (const Case& c : cases) {
        QProcess vesmar;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        vesmar.setProcessEnvironment(environment);
        vesmar.start(QStringLiteral(VESMAR_BINARY), c.arguments);
        ASSERT_TRUE(vesmar.waitForFinished(20000));
        EXPECT_EQ(vesmar.exitCode(), c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(vesmar.readAllStandardOutput().startsWith(c.out));
        EXPECT_TRUE(vesmar.readAllStandardError().startsWith(c.err));
    }
}

// --diagnose names the session, the backend that records in it and why the others do not, and
// where idle time, its inhibitors, the lock and suspends come from; on a Wayland desktop none can
// serve, it says nothing would be recorded rather than taking X11.
TEST(EndToEndCommandLineTest, DiagnoseSaysWhichBackendRecords) {
    struct Case {
        const char* name;
        QStringList set;  // NAME=value
        int status;
        std::vector<const char*> says;
    };
    const Case cases[] = {
        {"x11 session",
         {},
         0,
         {"Session type: x11\nBackend in use: x11\n", "sway: not a Wayland",
          "\nIdle source: x11 (its own idle time)\nIdle inhibitors: ",
          "\nLock and suspends: logind: "}},
        {"unknown wayland desktop",
         {QStringLiteral("WAYLAND_DISPLAY=/nonexistent/wayland-9"),
          QStringLiteral("XDG_CURRENT_DESKTOP=Unknown")},
         1,
         {"Session type: wayland\nBackend in use: none\n",
          "x11: a Wayland session: X11 would see only the XWayland windows",
          "wlroots: cannot connect", "records nothing"}},
        {"everything ruled out",
         {QStringLiteral("VESMAR_DISABLE_BACKENDS=x11")},
         1,
         {"Backend in use: none\n", "x11: switched off by VESMAR_DISABLE_BACKENDS",
          "\nIdle source: none (no backend)\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess vesmar;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "SWAYSOCK",
              "HYPRLAND_INSTANCE_SIGNATURE", "NIRI_SOCKET", "VESMAR_DISABLE_BACKENDS"}) {
            environment.remove(QString::fromLatin1(name));
        }
        for (const QString& assignment : c.set) {
            environment.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
        }
        vesmar.setProcessEnvironment(environment);
        vesmar.start(QStringLiteral(VESMAR_BINARY), {QStringLiteral("--diagnose")});
        ASSERT_TRUE(vesmar.waitForFinished(30000));
        EXPECT_EQ(vesmar.exitCode(), c.status);
        const std::string out = vesmar.readAllStandardOutput().toStdString();
        for (const char* text : c.says) EXPECT_NE(out.find(text), std::string::npos) << out;
    }
}

// The words of a desktop entry's Exec key: the string escapes first, then the quoting.
QStringList ExecWords(QString value) {
    value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted && c == u'\\' && i + 1 < value.size()) {
            word += value[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == u' ' && !quoted) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    return words;
}

// "Start at login" from the window's menu, as a user would choose it, writes the autostart
// entry; what the entry runs starts Vesmar with its window minimised.
TEST_F(EndToEndTest, AutostartEntryStartsMinimised) {
    const QString entryPath =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/vesmar.desktop");
    QFile::remove(entryPath);
    auto vesmar = StartVesmar();
    const QString window = WaitForWindow(kVesmarTitle);
    Activate(kVesmarTitle);
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("300"),
             QStringLiteral("300"), QStringLiteral("click"), QStringLiteral("3")});
    // The menu is up once a second window of the program shows.
    const auto menuShown = [&] {
        const QStringList shown =
            RunTool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--class"), QStringLiteral("^vesmar$")})
                .split(u'\n', Qt::SkipEmptyParts);
        return std::any_of(shown.begin(), shown.end(),
                           [&](const QString& id) { return id != window; });
    };
    for (int i = 0; i < 100 && !menuShown(); ++i) QThread::msleep(100);
    ASSERT_TRUE(menuShown());
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("l")});
    for (int i = 0; i < 50 && !QFile::exists(entryPath); ++i) QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(entryPath));
    RunTool(QStringLiteral("wmctrl"), {QStringLiteral("-c"), kVesmarTitle});
    ASSERT_TRUE(vesmar->waitForFinished(30000));

    QFile entry(entryPath);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QString exec;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Exec="))) exec = line.mid(5);
    }
    const QStringList words = ExecWords(exec);
    ASSERT_GE(words.size(), 1) << exec.toStdString();
    EXPECT_EQ(words.first(), QStringLiteral(VESMAR_BINARY));

    QProcess started;
    started.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    started.start(words.first(), words.mid(1));
    ASSERT_TRUE(started.waitForStarted());
    const QString id = WaitForWindow(kVesmarTitle);
    ASSERT_FALSE(id.isEmpty());
    QString state;
    for (int i = 0; i < 50 && !state.contains(QStringLiteral("Iconic")); ++i) {
        QThread::msleep(100);
        state = RunTool(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), id, QStringLiteral("WM_STATE")});
    }
    EXPECT_TRUE(state.contains(QStringLiteral("Iconic"))) << state.toStdString();
    started.terminate();
    ASSERT_TRUE(started.waitForFinished(30000));
    QFile::remove(entryPath);
}

// XDG_RUNTIME_DIR is unset, and $TMPDIR/runtime-<user>, where Qt would look next, belongs to
// another user: Vesmar takes a private folder under the user's cache instead, says so with
// --verbose, and records; a second start finds the first there and gives way. Nothing lands at
// the root of the file system.
TEST(EndToEndRuntimeFolderTest, TakenRuntimeFolderGivesWayToAPrivateOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    QTemporaryDir home;
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const QString taken =
        tmp.path() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name);
    ASSERT_TRUE(QDir().mkdir(taken));
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);  // nobody's

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), tmp.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    QProcess vesmar;
    vesmar.setProcessEnvironment(environment);
    QElapsedTimer running;
    running.start();
    vesmar.start(QStringLiteral(VESMAR_BINARY), {QStringLiteral("--verbose")});
    ASSERT_TRUE(vesmar.waitForStarted());
    Activate(kVesmarTitle);
    QThread::sleep(4);  // a tick

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(VESMAR_BINARY), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(vesmar.state(), QProcess::Running);

    vesmar.terminate();
    ASSERT_TRUE(vesmar.waitForFinished(30000));
    const qint64 runMs = running.elapsed();
    EXPECT_EQ(vesmar.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(vesmar.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("vesmar: XDG_RUNTIME_DIR is not set; using the "
                                               "private folder ") +
                                home.path() + QStringLiteral("/.cache/vesmar/runtime-")))
        << errors.toStdString();
    const LogFile captions = ReadLog(home.path() + QStringLiteral("/Documents/Vesmar/Log/") +
                                     QDate::currentDate().toString(QStringLiteral("yy_MM_dd")) +
                                     QStringLiteral("_Caption.log"));
    ASSERT_EQ(captions.error, "");
    EXPECT_GE(Sum(captions), 3);
    EXPECT_LE(Sum(captions), runMs / 1000 + 3);
    EXPECT_TRUE(QDir(taken).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/vesmar.lock")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/vesmar.socket")));
}

// The display goes away under the running program (the X server dies): the program cannot
// show anything any more, but the seconds recorded since the last checkpoint are saved.
TEST(EndToEndLostDisplayTest, SavesWhenTheXServerDies) {
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted());
    ASSERT_TRUE(xvfb.waitForReadyRead(10000));
    const QString display = u':' + QString::fromLatin1(xvfb.readLine()).trimmed();

    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("runtime")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess vesmar;
    vesmar.setProcessEnvironment(environment);
    vesmar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer running;
    running.start();
    vesmar.start(QStringLiteral(VESMAR_BINARY), {});
    ASSERT_TRUE(vesmar.waitForStarted());
    // Its window shows once its timers run; then at least one tick, well before the first
    // checkpoint.
    ASSERT_FALSE(WaitForWindow(kVesmarTitle, display).isEmpty());
    QThread::sleep(5);
    ASSERT_EQ(vesmar.state(), QProcess::Running);
    const QString caption = home.path() + QStringLiteral("/Documents/Vesmar/Log/") +
                            QDate::currentDate().toString(QStringLiteral("yy_MM_dd")) +
                            QStringLiteral("_Caption.log");
    EXPECT_FALSE(QFile::exists(caption));

    xvfb.kill();
    const qint64 shownMs = running.elapsed();
    xvfb.waitForFinished();
    ASSERT_TRUE(vesmar.waitForFinished(30000));
    const LogFile saved = ReadLog(caption);
    ASSERT_EQ(saved.error, "");
    EXPECT_GE(Sum(saved), 3);
    EXPECT_LE(Sum(saved), shownMs / 1000 + 3);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
