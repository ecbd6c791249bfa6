// Takes the screenshots in docs/screenshots/: the page after each of the four views and the two
// dialogs, from a fixed week of made-up recording (fake clock and desktop, real log files).
// Usage (on a display): vesmar_screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineScript>
#include <cstdio>

#include "app/CRecorder.h"
#include "app/CReportPage.h"
#include "app/CReportView.h"
#include "app/CVesmarDlg.h"
#include "app/CVesmarSchemeHandler.h"
#include "app/Resources.h"
#include "app/SoftwareRendering.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeUserFolders.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/linux/PosixFileSystem.h"
#include "storage/DailyLogFile.h"
#include "tests/app/GuiTestSupport.h"

namespace vesmar {
namespace {

constexpr TimeValue kWednesday1630 = 1805301000;  // 2027-03-17 16:30 UTC
constexpr TimeValue kDay = 86400;

struct Usage {
    std::u16string caption;
    std::u16string program;
    int minutes;
};

// A day of made-up work, scaled for each earlier date so the views differ.
const Usage kWork[] = {
    {u"quarterly-report.odt - LibreOffice Writer", u"soffice.bin", 95},
    {u"Inbox (3) - Thunderbird", u"thunderbird", 48},
    {u"vesmar - Visual Studio Code", u"code", 72},
    {u"회의록 - 메모장", u"gedit", 21},
    {u"Terminal - ~/src/vesmar", u"xfce4-terminal", 35},
    {u"Budget 2027.ods - LibreOffice Calc", u"soffice.bin", 27},
    {u"Release notes - Mozilla Firefox", u"firefox-esr", 40},
    {u"Music - Rhythmbox", u"rhythmbox", 12},
    {u"Files - Downloads", u"nautilus", 6},
    {u"Calculator", u"gnome-calculator", 3},
};

void WriteDay(const CLogLocation& location, CDailyLogFiles& files, TimeValue day, int scale) {
    CUsageTable captions, programs;
    for (const Usage& usage : kWork) {
        const int seconds = usage.minutes * 60 * scale / 4 + 180 * (scale % 3);
        captions.Add(usage.caption, seconds);
        programs.Add(usage.program, seconds);
    }
    files.Save(captions, location.MakeLogPath(kCaptionKind, day));
    files.Save(programs, location.MakeLogPath(kFilenameKind, day));
}

bool Grab(QWidget* window, const QString& path) {
    window->raise();
    test::WaitUntil([] { return false; }, 300);  // let the compositor catch up
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    const bool saved = shot.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

int TakeScreenshots(const QString& outDir) {
    ScopedTimeZone zone("UTC0");
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    FakeClock clock(kWednesday1630);
    FakeUserFolders folders;
    folders.documents = (home.path() + QStringLiteral("/Documents")).toStdU16String();
    PosixFileSystem files;
    FakeMessageSink messages;
    FakeWindowSystem windows;
    FakeProcessInfo processes;
    for (std::size_t i = 0; i < std::size(kWork); ++i) {
        windows.windows[i + 1] = FakeWindow{0, ProcessId(100 + i), kWork[i].caption};
        processes.names[ProcessId(100 + i)] = kWork[i].program;
    }

    {  // Earlier days of the month on disk.
        const std::u16string dir = ResolveLogDir(folders, files);
        CLogLocation location(dir, clock);
        CDailyLogFiles logFiles(files, messages);
        for (int daysBack = 1; daysBack <= 16; ++daysBack) {
            if (daysBack % 7 == 3 || daysBack % 7 == 4) continue;  // the weekends
            WriteDay(location, logFiles, kWednesday1630 - daysBack * kDay, 2 + daysBack % 5);
        }
    }

    const CVesmarServices services{clock,    windows,        processes, folders, files,
                                   messages, StderrLogger(), {},        {}};
    CRecorder recorder(services);
    CVesmarDlg dlg(services, recorder);
    recorder.SaveWhenClosed(dlg);
    bool ready = false;
    QObject::connect(&dlg.view(), &CReportView::pageReady, [&] { ready = true; });
    dlg.OnInitDialog();
    recorder.Start();
    dlg.show();
    if (!test::WaitUntil([&] { return ready; })) return 1;
    // Today so far: half of a day of work, every window in turn (20 ticks make a minute).
    for (std::size_t i = 0; i < std::size(kWork); ++i) {
        windows.foreground = i + 1;
        for (int tick = 0; tick < kWork[i].minutes * 10; ++tick) {
            recorder.OnTimer(recorder.timerId());
        }
    }

    int failures = 0;
    const std::pair<const char*, void (CVesmarDlg::*)(const CPageElement&)> views[] = {
        {"dayStat", &CVesmarDlg::OnDayStat},
        {"weekStat", &CVesmarDlg::OnPeriodStat},
        {"sevenDaysStat", &CVesmarDlg::OnPeriodStat},
        {"monthStat", &CVesmarDlg::OnPeriodStat},
    };
    for (const auto& [id, handler] : views) {
        (dlg.*handler)(CPageElement{QString::fromLatin1(id)});
        test::WaitUntil(
            [&] {
                return test::RunPageScript(
                           *dlg.view().page(),
                           QStringLiteral("document.images.length === 2 && "
                                          "Array.from(document.images).every("
                                          "(i) => i.complete && i.naturalWidth > 0)"),
                           QWebEngineScript::ApplicationWorld)
                    .toBool();
            },
            10000);
        failures += !Grab(&dlg, outDir + QStringLiteral("/%1.png").arg(QString::fromLatin1(id)));
    }

    for (const auto& [name, command] : {std::pair{"about", 0u}, std::pair{"option", 1u}}) {
        const QString path = outDir + QStringLiteral("/%1.png").arg(QString::fromLatin1(name));
        test::OnNextModal([&, path](QWidget* modal) {
            failures += !Grab(modal, path);
            modal->close();
        });
        if (command == 0u) {
            dlg.OnSysCommand(0x0010);
        } else {
            dlg.OnOption(CPageElement{QStringLiteral("option")});
        }
    }
    dlg.close();
    return failures;
}

}  // namespace
}  // namespace vesmar

int main(int argc, char** argv) {
    vesmar::RegisterVesmarScheme();
    vesmar::ChooseSoftwareRendering();
    QApplication app(argc, argv);
    vesmar::ForgetRenderingVariables();
    vesmar::InitVesmarResources();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    return vesmar::TakeScreenshots(QString::fromLocal8Bit(argv[1]));
}
