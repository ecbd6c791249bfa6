#include "platform/gnome/GnomeFocusState.h"

#include <gtest/gtest.h>

#include <QString>

#include "platform/fake/FakeProcessInfo.h"
#include "recording/ActivitySampler.h"
#include "recording/UsageTable.h"

namespace vesmar {
namespace {

QList<QVariant> Payload(quint64 serial, quint64 window, const QString& title,
                        const QString& wmClass, int pid) {
    return {QVariant::fromValue<qulonglong>(serial), QVariant::fromValue<qulonglong>(window), title,
            wmClass, pid};
}

std::int64_t Seconds(const CUsageTable& table, std::u16string_view key) {
    auto it = table.entries().find(key);
    return it == table.entries().end() ? -1 : it->second;
}

GnomeFocusState Parse(const QList<QVariant>& arguments) {
    std::string error;
    std::optional<GnomeFocusState> state = ParseGnomeFocus(arguments, error);
    EXPECT_TRUE(state) << error;
    return state.value_or(GnomeFocusState{});
}

TEST(GnomeFocusStateTest, TakesAWellFormedState) {
    const GnomeFocusState state =
        Parse(Payload(7, 4294967297ULL, QStringLiteral("Ünïcødé 한글 native"),
                      QStringLiteral("vesmar_test_window"), 4242));
    EXPECT_EQ(state.serial, 7u);
    EXPECT_EQ(state.window, 4294967297ULL);
    EXPECT_EQ(state.caption, u"Ünïcødé 한글 native");
    EXPECT_EQ(state.wmClass, u"vesmar_test_window");
    EXPECT_EQ(state.pid, 4242u);
}

TEST(GnomeFocusStateTest, RefusesWhatIsNotTtssi) {
    const QList<QList<QVariant>> bad = {
        {},
        Payload(1, 2, "t", "c", 3).mid(0, 4),
        Payload(1, 2, "t", "c", 3) << QVariant(1),
        {QVariant(1), QVariant::fromValue<qulonglong>(2), "t", "c", 3},  // int for a serial
        {QVariant::fromValue<qulonglong>(1), QVariant::fromValue<qulonglong>(2), 5, "c", 3},
        {QVariant::fromValue<qulonglong>(1), QVariant::fromValue<qulonglong>(2), "t", "c",
         QVariant::fromValue<qulonglong>(3)},
        {QVariant::fromValue<qulonglong>(1), QVariant::fromValue<qulonglong>(2), "t", QVariant(),
         3},
    };
    for (const QList<QVariant>& arguments : bad) {
        std::string error;
        EXPECT_FALSE(ParseGnomeFocus(arguments, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(GnomeFocusStateTest, CutsAndCleansHostileTitles) {
    QString huge(1 << 20, QChar(u'x'));
    EXPECT_EQ(Parse(Payload(1, 2, huge, huge, 3)).caption.size(), kMaxCaptionUnits);
    EXPECT_EQ(Parse(Payload(1, 2, huge, huge, 3)).wmClass.size(), kMaxBaseNameUnits);

    // Control characters and an embedded zero stay; the sampler stops keys at the zero.
    const QString control = QString::fromUtf16(u"a\tb\x1b[31m\u0000tail", 14);
    EXPECT_EQ(Parse(Payload(1, 2, control, "c", 3)).caption,
              std::u16string(u"a\tb\x1b[31m\0tail", 14));

    // Unpaired surrogates become U+FFFD; a pair split by the cut stays as the cut left it.
    const QString lone = QString::fromUtf16(u"a\xD800z\xDC00", 4);
    EXPECT_EQ(Parse(Payload(1, 2, lone, "c", 3)).caption, u"a\uFFFDz\uFFFD");
    QString split(kMaxCaptionUnits - 1, QChar(u'y'));
    split += QString::fromUtf16(u"\U0001F600");
    const std::u16string cut = Parse(Payload(1, 2, split, "c", 3)).caption;
    ASSERT_EQ(cut.size(), kMaxCaptionUnits);
    EXPECT_EQ(cut.back(), u'\xD83D');
}

TEST(GnomeFocusStateTest, NoWindowMeansNothingElse) {
    const GnomeFocusState state = Parse(Payload(3, 0, "stale title", "stale", 77));
    EXPECT_EQ(state.window, 0u);
    EXPECT_TRUE(state.caption.empty());
    EXPECT_EQ(state.pid, 0u);
    EXPECT_EQ(Parse(Payload(3, 5, "t", "c", -1)).pid, 0u);
}

TEST(GnomeFocusStateTest, KeepsTheNewestStateAndForgetsOnGarbage) {
    CGnomeFocusCache cache;
    cache.Apply(Parse(Payload(10, 5, "ten", "c", 3)));
    cache.Apply(Parse(Payload(9, 6, "older signal after a newer reply", "c", 3)));
    EXPECT_EQ(cache.ForegroundWindow(), 5u);
    EXPECT_EQ(cache.Caption(5), u"ten");
    cache.Apply(Parse(Payload(11, 6, "eleven", "c", 4)));
    EXPECT_EQ(cache.ForegroundWindow(), 6u);
    EXPECT_EQ(cache.Caption(5), u"");  // not the window it asks about
    EXPECT_EQ(cache.WindowProcess(6), 4u);
    cache.Forget();
    EXPECT_EQ(cache.ForegroundWindow(), 0u);
    cache.Apply(Parse(Payload(12, 7, "twelve", "c", 4)));
    EXPECT_EQ(cache.ForegroundWindow(), 7u);
    EXPECT_FALSE(cache.connectionLost());
    cache.MarkLost();
    EXPECT_TRUE(cache.connectionLost());
}

TEST(GnomeFocusStateTest, SamplerCreditsThePidsProgramOrTheClass) {
    CGnomeFocusCache cache;
    FakeProcessInfo processes;
    processes.names[4242] = u"vesmar_x_window_helper";
    CActivitySampler sampler(cache, processes);
    CUsageTable captions;
    CUsageTable names;

    cache.Apply(Parse(Payload(1, 8, QStringLiteral("Ünïcødé X"), "helper-class", 4242)));
    sampler.Sample(captions, names, 3000);
    cache.Apply(Parse(Payload(2, 9, "no pid", "org.example.App", 0)));
    sampler.Sample(captions, names, 3000);
    cache.Apply(Parse(Payload(3, 0, "", "", 0)));
    sampler.Sample(captions, names, 3000);

    EXPECT_EQ(Seconds(captions, u"Ünïcødé X"), 3);
    EXPECT_EQ(Seconds(captions, u"no pid"), 3);
    EXPECT_EQ(Seconds(names, u"vesmar_x_window_helper"), 3);
    EXPECT_EQ(Seconds(names, u"org.example.App"), 3);
    EXPECT_EQ(captions.size(), 2u);
}

}  // namespace
}  // namespace vesmar
