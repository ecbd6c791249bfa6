// The window's views on a big month, measured as a user sees them: the real main window on the
// display it is given (bench/app_views.sh runs it on a private Xvfb with openbox), a month of 16
// days of 3,000 captions and 3,000 program names each (9,000 rows in the month view), clicks on
// the page's cells, and the window's pixels read back from the X server every 30 ms. For each
// click: when the first screen (everything but the scroll bar) first shows what it finally
// shows, and when the whole window stops changing; PSS of the program and every process of
// the web engine after each step, after going back to Today, and after a minute minimised.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/CMessageBoxSink.h"
#include "app/CRecorder.h"
#include "app/CReportPage.h"
#include "app/CReportView.h"
#include "app/CVesmarDlg.h"
#include "app/CVesmarSchemeHandler.h"
#include "app/Resources.h"
#include "app/SoftwareRendering.h"
#include "platform/TextConversion.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeUserFolders.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/linux/PosixFileSystem.h"
#include "report/Period.h"
#include "report/ReportTable.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"

namespace vesmar {
namespace {

constexpr TimeValue kWednesday10 = 1805277600;  // 2027-03-17 10:00 UTC
constexpr int kDays = 16;
constexpr int kKeysPerDay = 3000;
constexpr int kDayShift = 100;  // 16 days of 3,000 keys, shifted by 100: 4,500 keys a month
constexpr int kPollMs = 30;
constexpr int kStableMs = 2000;

// Writes one caption file and one program file per day into logDir. The names are plain
// concatenation, so logDir must end with a slash. Tables are built in memory and each file is
// replaced whole.
void WriteMonth(const std::string& logDir) {
    PosixFileSystem files;
    for (int day = 1; day <= kDays; ++day) {
        CUsageTable captions, programs;
        for (int i = 0; i < kKeysPerDay; ++i) {
            // Keys overlap from day to day. Day 1 has keys 100 to 3099, day 2 has 200 to 3199, and
            // day 16 ends at 4599. Adding 100000 below gives every caption a six-digit number.
            const int key = day * kDayShift + i;
            captions.Add(FromUtf8("Issue #" + std::to_string(100000 + key) +
                                  " · Pull requests | Site - Browser"),
                         3 * (i % 400 + 1));
            programs.Add(FromUtf8("program-" + std::to_string(key)), 3 * (i % 300 + 1));
        }
        char date[16];
        // With day 5 this formats as "27_03_05". The eight characters and the terminator fit the
        // 16-byte buffer.
        std::snprintf(date, sizeof date, "27_03_%02d", day);
        files.ReplaceWholeFile(FromUtf8(logDir + date + "_Caption.log"), SerializeTable(captions));
        files.ReplaceWholeFile(FromUtf8(logDir + date + "_Filename.log"), SerializeTable(programs));
    }
}

// Keeps processing events instead of sleeping, so the window, the engine and timers go on working.
// Each pass may block up to 20 ms, so the wait can overshoot by about that much.
void Wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Returns a final evaluation of the condition, so a condition that turns true at the deadline
// still counts as met.
bool WaitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

struct Memory {
    // Summed over every process visited. A process whose rollup cannot be read adds nothing but is
    // still counted in processes.
    long pssKb = 0;
    long privateKb = 0;  // what no other process shares, whatever else runs
    int processes = 0;
    std::string split;  // private kB by process: the program, then the engine's by --type
};

// /proc cmdline separates arguments with NUL bytes. The role is the text between "--type=" (7
// characters) and the next NUL. A process without that argument is reported as "program".
std::string ProcessRole(const std::string& pid) {
    std::ifstream cmdline("/proc/" + pid + "/cmdline");
    std::string arguments((std::istreambuf_iterator<char>(cmdline)),
                          std::istreambuf_iterator<char>());
    const std::size_t type = arguments.find("--type=");
    if (type == std::string::npos) return "program";
    return arguments.substr(type + 7, arguments.find('\0', type) - type - 7);
}

// The memory of this process and all its descendants (the web engine's zygotes and renderers).
Memory TreeMemory() {
    // Breadth-first walk over the process tree. pids grows while it is scanned, which is why it is
    // indexed rather than iterated.
    std::vector<std::string> pids{std::to_string(QCoreApplication::applicationPid())};
    Memory total;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        std::ifstream rollup("/proc/" + pids[i] + "/smaps_rollup");
        ++total.processes;
        long privateKb = 0;
        for (std::string line; std::getline(rollup, line);) {
            // rfind(prefix, 0) == 0 is a prefix test. stol skips the padding after the label and
            // stops at " kB".
            if (line.rfind("Pss:", 0) == 0) total.pssKb += std::stol(line.substr(4));
            if (line.rfind("Private_Clean:", 0) == 0) privateKb += std::stol(line.substr(14));
            if (line.rfind("Private_Dirty:", 0) == 0) privateKb += std::stol(line.substr(14));
        }
        total.privateKb += privateKb;
        // Reported in whole MB by integer division, so 1,500 kB shows as 1.
        total.split += " " + ProcessRole(pids[i]) + " " + std::to_string(privateKb / 1024);
        // Reads the children of the thread whose id equals the pid, and appends them to the walk.
        std::ifstream tasks("/proc/" + pids[i] + "/task/" + pids[i] + "/children");
        for (std::string child; tasks >> child;) pids.push_back(child);
    }
    return total;
}

struct Sample {
    qint64 ms;
    std::size_t screen;  // the window without the scroll bar strip
    std::size_t whole;
};

// RGB32 gives 4 bytes per pixel, so width * 4 bytes covers a row. Each row's hash is seeded with
// the running value, chaining the whole image into one number. The screen hash leaves out the
// rightmost 24 pixels; max guards windows narrower than that.
Sample Grab(const CVesmarDlg& dlg, qint64 ms) {
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(dlg.winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    constexpr int kScrollBarStrip = 24;
    const int screenWidth = std::max(0, image.width() - kScrollBarStrip);
    Sample sample{ms, 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const char*>(image.constScanLine(y));
        sample.screen = qHashBits(line, static_cast<std::size_t>(screenWidth) * 4, sample.screen);
        sample.whole = qHashBits(line, static_cast<std::size_t>(image.width()) * 4, sample.whole);
    }
    return sample;
}

struct Timing {
    qint64 firstScreenMs = -1;
    qint64 completeMs = -1;
};

// Runs action, then samples the window until it has not changed for kStableMs.
Timing Watch(const CVesmarDlg& dlg, const std::function<void()>& action, int timeoutMs = 60000) {
    // Grabs happen only inside processEvents below. Times are measured from before action() runs,
    // so they include its synchronous part.
    std::vector<Sample> samples;
    QElapsedTimer clock;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout,
                     [&] { samples.push_back(Grab(dlg, clock.elapsed())); });
    clock.start();
    poll.start();
    action();
    // Starting at 0 means that if nothing ever changes, the loop ends at the first sample taken at
    // 2000 ms or later.
    qint64 lastChange = 0;
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (samples.size() >= 2 && samples.back().whole != samples[samples.size() - 2].whole)
            lastChange = samples.back().ms;
        // Stops once the newest sample is kStableMs past the last change. For example, a change
        // seen at 450 ms ends the watch at the first sample at or after 2450 ms.
        if (!samples.empty() && samples.back().ms - lastChange >= kStableMs) break;
    }
    poll.stop();
    Timing timing;
    // With no samples, both times stay -1. Report prints them as -1.
    if (samples.empty()) return timing;
    const Sample& last = samples.back();
    // Takes the earliest sample whose screen matches the final one, even if the screen differed
    // later and came back.
    for (const Sample& sample : samples) {
        if (sample.screen == last.screen) {
            timing.firstScreenMs = sample.ms;
            break;
        }
    }
    // Walks back from the end while the whole-window hash still equals the last one. completeMs
    // becomes the first sample of that final unchanged run. For example, hashes A, B, B at 30, 60
    // and 90 ms give 60.
    for (std::size_t i = samples.size(); i-- > 0 && samples[i].whole == last.whole;)
        timing.completeMs = samples[i].ms;
    return timing;
}

// Asks the page, in the bridge world, for the element's centre in viewport pixels. It waits up to
// 10 s for the callback; if none arrives, the point comes out as (0, 0).
QPoint CellCentre(CVesmarDlg& dlg, const char* id) {
    QVariant result;
    bool done = false;
    dlg.view().page()->runJavaScript(
        QStringLiteral("(function () { const r = document.getElementById('%1')"
                       ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + "
                       "r.height / 2]; })()")
            .arg(QString::fromLatin1(id)),
        CReportPage::kBridgeWorld, [&](const QVariant& value) {
            result = value;
            done = true;
        });
    WaitFor([&] { return done; }, 10000);
    const QVariantList xy = result.toList();
    return QPoint(xy.value(0).toInt(), xy.value(1).toInt());
}

void Click(CVesmarDlg& dlg, QPoint at) {
    // Clicks go to the view's focus proxy, with the viewport point used as that widget's
    // coordinates.
    QTest::mouseClick(dlg.view().browser()->focusProxy(), Qt::LeftButton, Qt::NoModifier, at);
}

void Report(const char* step, const Timing& timing) {
    std::printf("%-34s first screen %6lld ms, window still %6lld ms\n", step,
                static_cast<long long>(timing.firstScreenMs),
                static_cast<long long>(timing.completeMs));
    std::fflush(stdout);
}

void ReportPss(const char* when) {
    const Memory memory = TreeMemory();
    std::printf("%-34s PSS %8ld kB, private %8ld kB, %d processes (private MB:%s)\n", when,
                memory.pssKb, memory.privateKb, memory.processes, memory.split.c_str());
    std::fflush(stdout);
}

int Run() {
    // UTC keeps the fixed clock and the file names on the same dates.
    ScopedTimeZone zone("UTC0");
    const std::string home = qEnvironmentVariable("HOME").toStdString();
    const std::string logDir = home + "/Documents/Vesmar/Log/";
    FakeUserFolders folders;
    folders.documents = FromUtf8(home + "/Documents");
    PosixFileSystem files;
    FakeClock clock(kWednesday10);
    FakeWindowSystem windows;
    // One foreground window owned by process 100, named through the fake process info, gives the
    // recorder something to record while the bench runs.
    windows.windows[1] = FakeWindow{0, 100, u"Editor - notes.txt"};
    windows.foreground = 1;
    FakeProcessInfo processes;
    processes.names = {{100, u"editor"}};
    FakeMessageSink messages;
    // Parents are created before children, and the month is written before the dialog exists, so
    // the first view already finds the files.
    files.CreateFolder(FromUtf8(home + "/Documents"));
    files.CreateFolder(FromUtf8(home + "/Documents/Vesmar"));
    files.CreateFolder(FromUtf8(logDir));
    WriteMonth(logDir);

    const CVesmarServices services{clock,    windows,        processes, folders, files,
                                   messages, StderrLogger(), {},        {}};
    CRecorder recorder(services);
    CVesmarDlg dlg(services, recorder);
    recorder.SaveWhenClosed(dlg);
    bool ready = false;
    // Connected before OnInitDialog, so a pageReady that comes during start-up is not missed.
    QObject::connect(&dlg.view(), &CReportView::pageReady, [&] { ready = true; });
    dlg.OnInitDialog();
    recorder.Start();
    dlg.show();
    if (!WaitFor([&] { return ready; }, 30000)) {
        std::fprintf(stderr, "the page never got ready\n");
        return 1;
    }
    // Lets start-up settle before the first memory reading.
    Wait(3000);
    ReportPss("after start");

    // Each centre is read once and reused for every later click on that cell.
    const QPoint today = CellCentre(dlg, "dayStat");
    const QPoint month = CellCentre(dlg, "monthStat");
    const QPoint week = CellCentre(dlg, "weekStat");
    // Today is clicked while Today is already shown.
    Report("click Today", Watch(dlg, [&] { Click(dlg, today); }));
    Wait(3000);
    ReportPss("after Today");
    Report("click This month", Watch(dlg, [&] { Click(dlg, month); }));
    Wait(3000);
    ReportPss("after the month view");
    Report("click This week (from the month)", Watch(dlg, [&] { Click(dlg, week); }));
    Wait(3000);
    ReportPss("after the week view");
    Report("click Today (from the week)", Watch(dlg, [&] { Click(dlg, today); }));
    // Waits longer here before the reading taken after leaving the big views.
    Wait(5000);
    ReportPss("after going back to Today");
    Report("click This month again", Watch(dlg, [&] { Click(dlg, month); }));
    Wait(3000);
    ReportPss("after the month view again");

    // Where the month view's time goes: the handler itself (saving the live tables, reading and
    // merging the files, the HTML, handing it to the bridge) against what the engine does after.
    Report("click Today (from the month)", Watch(dlg, [&] { Click(dlg, today); }));
    Wait(3000);
    // Timed inside the action, so it holds only the synchronous handler. Watch's figures add what
    // the engine does afterwards.
    qint64 handlerMs = 0;
    const Timing direct = Watch(dlg, [&] {
        QElapsedTimer handler;
        handler.start();
        // Calls the handler directly with the cell's id, without any mouse event.
        dlg.OnPeriodStat(CPageElement{QStringLiteral("monthStat")});
        handlerMs = handler.elapsed();
    });
    Report("month view, handler called", direct);
    std::printf("%-34s %6lld ms\n", "  of which the handler", static_cast<long long>(handlerMs));
    QElapsedTimer part;
    part.start();
    // Each part of the handler is timed alone, outside the dialog.
    recorder.SaveNow();
    std::printf("%-34s %6lld ms\n", "  saving the live tables",
                static_cast<long long>(part.elapsed()));
    // A separate sink keeps any message from these reads away from the dialog's sink.
    FakeMessageSink quiet;
    CDailyLogFiles logFiles(files, quiet);
    const CLogLocation location(FromUtf8(logDir), clock);
    part.restart();
    // Renders the same month again from the files written above, with the fixed clock's time.
    const ReportPanes panes =
        RenderPeriodView(Period::kMonth, clock.Now(), clock, location, logFiles);
    std::printf("%-34s %6lld ms (%zu + %zu units of HTML)\n", "  reading, merging, HTML",
                static_cast<long long>(part.elapsed()), panes.captionHtml.size(),
                panes.filenameHtml.size());
    Wait(3000);

    // The memory reading comes after a minute spent minimised.
    dlg.showMinimized();
    Wait(60000);
    ReportPss("after a minute minimised");
    // For a closer look at the program's own memory: VESMAR_BENCH_SMAPS=FILE copies its smaps.
    if (const QString copy = qEnvironmentVariable("VESMAR_BENCH_SMAPS"); !copy.isEmpty()) {
        // Copies this process's map only; the engine's processes are not included.
        std::ifstream in("/proc/self/smaps");
        std::ofstream out(copy.toStdString());
        out << in.rdbuf();
    }
    // Times the window's return from minimised, with the month view still loaded.
    Report("restore (month view shown)", Watch(dlg, [&] { dlg.showNormal(); }));
    Wait(3000);
    ReportPss("after restoring");
    dlg.close();
    return 0;
}

}  // namespace
}  // namespace vesmar

// The scheme and the rendering choice are set before QApplication is constructed. The rendering
// variables are forgotten once it exists, and the resources are set up before Run.
int main(int argc, char** argv) {
    vesmar::RegisterVesmarScheme();
    vesmar::ChooseSoftwareRendering();
    QApplication app(argc, argv);
    vesmar::ForgetRenderingVariables();
    vesmar::InitVesmarResources();
    return vesmar::Run();
}
