// What the away detection adds to a GNOME tick: CGnomeIdlePresence::Read, which answers from the
// last replies, and the two questions it sends per tick (Mutter's GetIdletime, the session
// manager's IsInhibited) with their replies, taken in by the event loop between ticks. The
// services are python3-dbusmock stand-ins on a private dbus-daemon, in processes of their own,
// so the CPU counted here is Vesmar's side only.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/gnome/GnomeIdlePresence.h"

namespace vesmar {
namespace {

// The ticks run this far apart (the program's are 3 s), long enough for the source to leave the
// inhibitors alone while someone types.
constexpr int kTickMs = 1500;
constexpr int kTicks = 20;

struct PrivateBus {
    QProcess daemon;
    QString address;
    QTemporaryDir templates;
    std::vector<std::unique_ptr<QProcess>> services;

    ~PrivateBus() {
        for (auto& service : services) {
            service->kill();
            service->waitForFinished();
        }
        daemon.kill();
        daemon.waitForFinished();
    }

    // A dbusmock service answering method with ret.
    bool Serve(const char* name, const char* path, const char* method, const char* in,
               const char* out, const char* ret) {
        const QString file = templates.filePath(QString::fromLatin1(name) + QStringLiteral(".py"));
        QFile text(file);
        if (!text.open(QIODevice::WriteOnly)) return false;
        text.write(QStringLiteral("BUS_NAME = '%1'\nMAIN_OBJ = '%2'\nMAIN_IFACE = '%1'\n"
                                  "SYSTEM_BUS = False\n\ndef load(mock, parameters):\n"
                                  "    mock.AddMethod(MAIN_IFACE, '%3', '%4', '%5', 'ret = %6')\n")
                       .arg(QString::fromLatin1(name), QString::fromLatin1(path),
                            QString::fromLatin1(method), QString::fromLatin1(in),
                            QString::fromLatin1(out), QString::fromLatin1(ret))
                       .toUtf8());
        text.close();
        auto service = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        service->setProcessEnvironment(environment);
        service->setStandardOutputFile(QProcess::nullDevice());
        service->start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"), file});
        services.push_back(std::move(service));
        QDBusConnection probe = QDBusConnection::connectToBus(address, QStringLiteral("probe"));
        const QDeadlineTimer deadline(20000);
        bool up = false;
        while (!(up = probe.interface()->isServiceRegistered(QString::fromLatin1(name)).value()) &&
               !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
        return up;
    }
};

void RunEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// range(0): 0 for idle ticks without the source (the floor: the event loop waking for its own
// timer), 1 with someone at the keyboard (Mutter says 0 ms: the idle time alone is asked), 2 with
// nobody there (Mutter says 10 minutes: the inhibitors are asked too).
void BM_GnomePresenceTicks(benchmark::State& state) {
    PrivateBus bus;
    bus.daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
    if (!bus.daemon.waitForReadyRead(10000)) {
        state.SkipWithError("no dbus-daemon");
        return;
    }
    bus.address = QString::fromLatin1(bus.daemon.readLine()).trimmed();
    const char* idle = state.range(0) == 2 ? "dbus.UInt64(600000)" : "dbus.UInt64(0)";
    if (!bus.Serve("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                   "GetIdletime", "", "t", idle) ||
        !bus.Serve("org.gnome.SessionManager", "/org/gnome/SessionManager", "IsInhibited", "u", "b",
                   "False")) {
        state.SkipWithError("no python3-dbusmock");
        return;
    }
    QDBusConnection connection =
        QDBusConnection::connectToBus(bus.address, QStringLiteral("bench"));
    std::unique_ptr<CGnomeIdlePresence> presence;
    if (state.range(0) != 0) {
        presence = std::make_unique<CGnomeIdlePresence>(
            connection, CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors);
        presence->Start();
        RunEventLoop(500);
    }
    int answered = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        for (int i = 0; i < kTicks; ++i) {
            if (presence && presence->Read().msSinceInput) ++answered;
            RunEventLoop(kTickMs);
        }
        state.counters["cpu_us_per_tick"] =
            1e6 * double(std::clock() - start) / CLOCKS_PER_SEC / kTicks;
    }
    state.counters["ticks_answered"] = answered;
    presence.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
}
BENCHMARK(BM_GnomePresenceTicks)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The tick's own part: the reading from the last replies and the timer for the next questions.
void BM_GnomePresenceRead(benchmark::State& state) {
    CGnomeIdlePresence presence(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                      QStringLiteral("none")),
        CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors);
    presence.Start();
    for (auto _ : state) benchmark::DoNotOptimize(presence.Read());
}
BENCHMARK(BM_GnomePresenceRead);

}  // namespace
}  // namespace vesmar

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
