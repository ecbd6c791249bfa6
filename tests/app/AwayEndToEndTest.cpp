// The real `vesmar` on Xvfb with a one-minute away threshold in its settings file: half a
// minute of input (XTEST, as a keyboard or mouse would give), then none for longer than the
// threshold, input again, then the X server's screen saver switched on. The daily files credit
// only the time with input, within a tick or two, and the timeline keeps the rest as away and
// locked. About two minutes and a half.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "recording/UsageTable.h"
#include "storage/DailyLogFile.h"
#include "storage/TimelineFile.h"

namespace vesmar {
namespace {

constexpr int kTickSeconds = 3;
constexpr int kFirstInputSeconds = 30;
constexpr int kIdleSeconds = 72;  // the threshold is 60
constexpr int kSecondInputSeconds = 15;
constexpr int kSaverSeconds = 12;

// The tool's standard output, trimmed; empty on failure.
QString RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The pointer nudged back and forth through XTEST, once a second for seconds.
void GiveInput(int seconds) {
    QElapsedTimer running;
    running.start();
    for (int step = 0; running.elapsed() < seconds * 1000LL; ++step) {
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                 QString::number(step % 2 ? -5 : 5), QStringLiteral("0")});
        QThread::msleep(
            std::min<qint64>(1000, std::max<qint64>(0, seconds * 1000LL - running.elapsed())));
    }
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::span<const std::byte> Bytes(const QByteArray& bytes) {
    return std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString LogPath(const char* kind) {
    return QDir::homePath() + QStringLiteral("/Documents/Vesmar/Log/") +
           QDate::currentDate().toString(QStringLiteral("yy_MM_dd")) + u'_' +
           QString::fromLatin1(kind) + QStringLiteral(".log");
}

TEST(AwayEndToEndTest, CreditsOnlyTheTimeWithInput) {
    const QString config = QDir::homePath() + QStringLiteral("/.config/vesmar");
    ASSERT_TRUE(QDir().mkpath(config));
    {
        QFile settings(config + QStringLiteral("/vesmar.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[recording]\naway_after_minutes = 1\n");
    }
    // The saver stays off by itself for the length of the test.
    RunTool(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("off")});

    // Input from before the first tick on, so that every tick of the first part saw some.
    QProcess vesmar;
    vesmar.setProcessChannelMode(QProcess::ForwardedChannels);
    vesmar.start(QStringLiteral(VESMAR_BINARY), {});
    ASSERT_TRUE(vesmar.waitForStarted());
    GiveInput(kFirstInputSeconds);
    const qint64 firstInputEnd = QDateTime::currentSecsSinceEpoch();
    QThread::sleep(kIdleSeconds);
    const qint64 secondInputStart = QDateTime::currentSecsSinceEpoch();
    GiveInput(kSecondInputSeconds);
    const qint64 secondInputEnd = QDateTime::currentSecsSinceEpoch();
    RunTool(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("activate")});
    QThread::sleep(kSaverSeconds);
    ASSERT_EQ(vesmar.state(), QProcess::Running);
    vesmar.terminate();
    ASSERT_TRUE(vesmar.waitForFinished(30000));
    EXPECT_EQ(vesmar.exitCode(), 0);

    const QByteArray timelineBytes = ReadAll(LogPath("Timeline"));
    const TimelineContent timeline = ParseTimeline(Bytes(timelineBytes));
    ASSERT_EQ(timeline.status, TimelineContent::Status::kOk);
    ASSERT_FALSE(timeline.spans.empty());
    std::map<PresenceState, std::int64_t> lengths, credits;
    for (const TimelineSpan& span : timeline.ExpandAll()) {
        const std::string_view state = PresenceStateName(span.state);
        std::printf("%lld..%lld %.*s %lld\n", static_cast<long long>(span.start),
                    static_cast<long long>(span.end), static_cast<int>(state.size()), state.data(),
                    static_cast<long long>(span.seconds));
        lengths[span.state] += span.end - span.start;
        credits[span.state] += span.seconds;
    }

    CUsageTable captions, programs;
    ASSERT_EQ(ParseTableInto(Bytes(ReadAll(LogPath("Caption"))), captions), ParseResult::kOk);
    ASSERT_EQ(ParseTableInto(Bytes(ReadAll(LogPath("Filename"))), programs), ParseResult::kOk);
    EXPECT_EQ(captions.Total(), programs.Total());
    EXPECT_EQ(captions.Total(), credits[PresenceState::kActive]);
    EXPECT_EQ(credits[PresenceState::kAway] + credits[PresenceState::kLocked], 0);

    // Input from the first tick to firstInputEnd and again from secondInputStart to
    // secondInputEnd. The tick in which input stops or starts again is credited whole; the
    // tick in which the saver starts is not, whatever input it saw. A second either way for
    // the clocks being read at different moments.
    const std::int64_t withInput =
        (firstInputEnd - timeline.spans.front().start) + (secondInputEnd - secondInputStart);
    EXPECT_GE(captions.Total(), withInput - kTickSeconds - 1);
    EXPECT_LE(captions.Total(), withInput + 2 * kTickSeconds + 1);
    const std::int64_t idle = secondInputStart - firstInputEnd;
    EXPECT_GE(lengths[PresenceState::kAway], idle - 2 * kTickSeconds - 1);
    EXPECT_LE(lengths[PresenceState::kAway], idle + kTickSeconds + 1);
    EXPECT_GE(lengths[PresenceState::kLocked], kSaverSeconds - 2 * kTickSeconds - 1);
    EXPECT_EQ(lengths[PresenceState::kAsleep], 0);

    // In that order: active, away, active, locked.
    std::vector<PresenceState> order;
    for (const TimelineSpan& span : timeline.ExpandAll()) {
        if (order.empty() || order.back() != span.state) order.push_back(span.state);
    }
    EXPECT_EQ(order, (std::vector{PresenceState::kActive, PresenceState::kAway,
                                  PresenceState::kActive, PresenceState::kLocked}));
}

}  // namespace
}  // namespace vesmar
