// The report as data: the same model for today's live tables and for the files of that day, the
// pie's slices and its geometry.
#include "report/ReportModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "platform/TextConversion.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageSink.h"
#include "report/ChartQuery.h"
#include "tests/report/RecordingFileSystem.h"

namespace vesmar {
namespace {

// Used to check the exact angles returned by PieSliceBounds.
constexpr double kPi = 3.14159265358979323846;

using Rows = std::vector<std::pair<std::u16string, std::int64_t>>;

// Flattens a table to key/seconds pairs, so a whole table can be compared and printed in one
// EXPECT_EQ.
Rows RowsOf(const ReportTableData& table) {
    Rows rows;
    for (const ReportEntry& row : table.rows) rows.emplace_back(row.m_strKey, row.m_nSeconds);
    return rows;
}

using Slices = std::vector<std::tuple<std::u16string, std::int64_t, double, bool>>;

// The percent is compared as an exact double, so two tables match only if their shares were
// computed identically.
Slices SlicesOf(const ReportTableData& table) {
    Slices slices;
    for (const PieSlice& slice : table.slices)
        slices.emplace_back(slice.key, slice.seconds, slice.percent, slice.rest);
    return slices;
}

void Fill(CUsageTable& table, const Rows& rows) {
    for (const auto& [key, seconds] : rows) table.Add(key, seconds);
}

// The same day's data is put through two paths: live tables passed to TodayReport, and saved files
// loaded by PeriodReport. T falls just after local midnight, so the file names must use the Berlin
// date (27_03_05), not the UTC one.
TEST(ReportModel, TodaysLiveTablesAndTheDaysFilesGiveTheSameModel) {
    ScopedTimeZone zone("Europe/Berlin");
    FakeClock clock;
    testing::RecordingFileSystem files;
    FakeMessageSink messages;
    CDailyLogFiles logFiles(files, messages);
    const CLogLocation location(u"/logs/", clock);

    CUsageTable captions, filenames;
    Fill(captions, {{u"b", 60}, {u"a & <c>", 60}, {u"\U0001F600", 7200}, {u"", 3}});
    // The keys run pa to pl with i*61 seconds, so pl (671 s) is longest, pa has 0 s, and the total
    // is 61*(0+1+...+11) = 66*61.
    for (int i = 0; i < 12; ++i) Fill(filenames, {{u"p" + std::u16string(1, u'a' + i), i * 61}});
    // 00:30 local on 5 March is still 4 March in UTC.
    const TimeValue T = 1804203000;
    ASSERT_EQ(clock.ToLocal(T)->day, 5);
    logFiles.Save(captions, location.MakeLogPath(kCaptionKind, T));
    logFiles.Save(filenames, location.MakeLogPath(kFilenameKind, T));

    ReportModel today = TodayReport(captions, filenames, T, clock);
    const ReportModel fromFiles = PeriodReport(Period::kDay, T, clock, location, logFiles);
    EXPECT_EQ(files.reads, (std::vector<std::u16string>{u"/logs/27_03_05_Caption.log",
                                                        u"/logs/27_03_05_Filename.log"}));
    EXPECT_TRUE(messages.messages.empty());

    // The live tables go on changing; the model keeps its own keys, and so do its copies.
    captions.Clear();
    filenames.Add(u"pa", 100000);
    const ReportModel copy = std::move(today);
    for (const ReportModel* model : {&copy, &fromFiles}) {
        // 7323 s is 2 h 2 min 3 s, shown as "2 hour 2 min". The two 60-second captions come out in
        // key order.
        EXPECT_EQ(model->title, u"Logging time of 2027-3-5 is 2 hour 2 min");
        EXPECT_EQ(model->dates.first.day, 5);
        EXPECT_EQ(model->dates.last.day, 5);
        EXPECT_EQ(RowsOf(model->captions),
                  (Rows{{u"\U0001F600", 7200}, {u"a & <c>", 60}, {u"b", 60}, {u"", 3}}));
        EXPECT_EQ(model->captions.totalSeconds, 7323);
        EXPECT_EQ(model->filenames.rows.size(), 12u);
        EXPECT_EQ(model->filenames.rows.front().m_strKey, u"pl");
        EXPECT_EQ(model->filenames.totalSeconds, 66 * 61);
    }
    EXPECT_EQ(SlicesOf(copy.captions), SlicesOf(fromFiles.captions));
    EXPECT_EQ(SlicesOf(copy.filenames), SlicesOf(fromFiles.filenames));
}

// Worked example: 12 rows of 12 down to 1 minutes give 8 slices plus a rest slice of 4+3+2+1 = 10
// min = 600 s. With 9 rows, the rest holds only the last 1-minute row. With 8 rows or fewer there
// is no rest slice.
TEST(PieSlices, TheEightLongestTakeSlicesAndTheRestGathersTheOthers) {
    struct Case {
        int rows;
        std::size_t slices;
        std::int64_t restSeconds;  // -1: no rest slice
    };
    // Row i (from 0) has (rows - i) minutes: longest first.
    const Case cases[] = {{0, 0, -1}, {1, 1, -1}, {8, 8, -1}, {9, 9, 60}, {12, 9, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<std::u16string> keys;
        for (int i = 0; i < c.rows; ++i) keys.push_back(u"k" + std::u16string(1, u'a' + i));
        std::vector<ReportEntry> rows;
        std::int64_t total = 0;
        for (int i = 0; i < c.rows; ++i) {
            rows.push_back({keys[i], (c.rows - i) * 60});
            total += (c.rows - i) * 60;
        }
        const std::vector<PieSlice> slices = PieSlices(rows, total);
        ASSERT_EQ(slices.size(), c.slices);
        double percent = 0;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            percent += slices[i].percent;
            if (slices[i].rest) continue;
            // The pointers must match, so a slice refers to the row's own string. The rows must
            // therefore outlive the slices.
            EXPECT_EQ(slices[i].key.data(), rows[i].m_strKey.data());
            EXPECT_EQ(slices[i].seconds, rows[i].m_nSeconds);
            EXPECT_NEAR(slices[i].percent, 100.0 * rows[i].m_nSeconds / total, 1e-4);
        }
        if (c.restSeconds < 0) {
            EXPECT_TRUE(slices.empty() || !slices.back().rest);
        } else {
            EXPECT_TRUE(slices.back().rest);
            EXPECT_EQ(slices.back().seconds, c.restSeconds);
            EXPECT_EQ(PieSliceLabel(slices.back()),
                      c.restSeconds == 60 ? u"Others(1 min)" : u"Others(10 min)");
        }
        if (!slices.empty()) {
            // The shares, including the rest slice, must add up to 100.
            EXPECT_NEAR(percent, 100.0, 1e-4);
        }
    }
    EXPECT_EQ(PieSliceLabel({u"a & b", 3660, 0, false}), u"a & b(1 hour 1 min)");
}

// The bounds hold one more angle than there are values, starting at -pi/2. Worked example: 75, 0,
// 25 gives -pi/2, then -pi/2 + 0.75 * 2pi = pi, then pi again for the empty slice, then pi +
// 0.5pi. An empty list or an all-zero list gives no bounds.
TEST(PieSliceBounds, SpanAFullTurnFromTwelveOClockInProportion) {
    EXPECT_TRUE(PieSliceBounds(std::vector<double>{}).empty());
    EXPECT_TRUE(PieSliceBounds(std::vector<double>{0, 0}).empty());

    const std::vector<double> bounds = PieSliceBounds(std::vector<double>{75, 0, 25});
    ASSERT_EQ(bounds.size(), 4u);
    EXPECT_DOUBLE_EQ(bounds[0], -kPi / 2);
    EXPECT_DOUBLE_EQ(bounds[1], kPi);  // three quarters of a turn on
    EXPECT_DOUBLE_EQ(bounds[2], kPi);  // an empty slice spans nothing
    EXPECT_DOUBLE_EQ(bounds[3], 1.5 * kPi);
}

// The first 40 colours must all differ and stay within 0 to 255. Each wall colour must have a
// smaller channel sum than its top colour.
TEST(PieSliceColour, SlicesAreDistinctAndTheirWallsDarker) {
    std::set<std::tuple<int, int, int>> seen;
    for (std::size_t i = 0; i < 40; ++i) {
        const PieColour top = PieSliceColour(i);
        for (int channel : {top.r, top.g, top.b}) {
            EXPECT_GE(channel, 0);
            EXPECT_LE(channel, 255);
        }
        EXPECT_TRUE(seen.insert({top.r, top.g, top.b}).second) << i;
        const PieColour wall = PieWallColour(top);
        EXPECT_LT(wall.r + wall.g + wall.b, top.r + top.g + top.b);
    }
    EXPECT_EQ(std::make_tuple(PieSliceColour(0).r, PieSliceColour(0).g, PieSliceColour(0).b),
              std::make_tuple(0x33, 0x66, 0xCC));
}

// The values are rounded shares, a 0, and enough rows to make a rest slice. PieSliceValues must
// equal the values parsed back from the chart query, so the drawn pie and the chart request agree.
TEST(PieSliceValues, AreTheValuesTheChartRequestCarries) {
    // Shares that need rounding, one exactly halfway, one of 0, and the rest.
    std::vector<ReportEntry> rows;
    const std::u16string keys[] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"};
    const std::int64_t seconds[] = {1000, 333, 125, 97, 12, 3, 3, 1, 0, 1};
    std::int64_t total = 0;
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        rows.push_back({keys[i], seconds[i]});
        total += seconds[i];
    }
    const std::vector<PieSlice> slices = PieSlices(rows, total);
    const auto parsed = ParseChartQuery(ToUtf8(PieChartQuery(slices)));
    ASSERT_TRUE(std::holds_alternative<ChartRequest>(parsed));
    EXPECT_EQ(PieSliceValues(slices), std::get<ChartRequest>(parsed).values);
    EXPECT_TRUE(PieSliceValues(std::vector<PieSlice>{}).empty());
}

TEST(PieShapeIn, FitsBetweenTheMarginsAndLeavesRoomForLabels) {
    struct Case {
        double width, height, margin;
        bool threeD;
    };
    const Case cases[] = {
        {1000, 300, 14, true}, {1000, 300, 14, false}, {200, 600, 9, true}, {400, 100, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " " << c.threeD);
        const PieShape shape = PieShapeIn(c.width, c.height, c.margin, c.threeD);
        EXPECT_DOUBLE_EQ(shape.cx, c.width / 2);
        // A radius of at most a fifth of the width leaves the rest of the width for labels on both
        // sides.
        EXPECT_LE(shape.rx, c.width * 0.2);
        EXPECT_GE(shape.cy - shape.ry, c.margin - 1e-9);
        // The bottom of the pie, including its 3D wall depth, must stay within the bottom margin.
        // A 3D pie is a flattened ellipse, while a flat one is a circle with no depth.
        EXPECT_LE(shape.cy + shape.ry + shape.depth, c.height - c.margin + 1e-9);
        if (c.threeD) {
            EXPECT_LT(shape.ry, shape.rx);
            EXPECT_GT(shape.depth, 0);
        } else {
            EXPECT_DOUBLE_EQ(shape.ry, shape.rx);
            EXPECT_EQ(shape.depth, 0);
        }
        // The start angle must land on the top centre of the rim.
        const PiePoint top = shape.OnRim(kPieStartAngle);
        EXPECT_NEAR(top.x, shape.cx, 1e-9);
        EXPECT_NEAR(top.y, shape.cy - shape.ry, 1e-9);
    }
}

// Slices 0 to 5 take 2% each from twelve o'clock, so they lie on the right, and slice 6 takes most
// of the left side. Dropping unlabelled slice 2 leaves five right-hand spots listed first, then
// one left-hand spot.
TEST(PlacePieLabels, RightSideFirstTopToBottomAndApart) {
    const double width = 1000, height = 300;
    const double fontSize = PieLabelFontSize(height);
    const PieShape shape = PieShapeIn(width, height, fontSize, true);
    // Many thin slices on the right crowd together; one big one on the left; slice 2 unlabelled.
    const std::vector<double> values{2, 2, 2, 2, 2, 2, 88};
    const std::vector<double> bounds = PieSliceBounds(values);
    const std::vector<bool> labelled{true, true, false, true, true, true, true};
    const std::vector<PieLabelSpot> spots =
        PlacePieLabels(shape, bounds, labelled, fontSize, width, height);

    ASSERT_EQ(spots.size(), 6u);
    std::size_t rightCount = 0;
    while (rightCount < spots.size() && spots[rightCount].right) ++rightCount;
    EXPECT_EQ(rightCount, 5u);
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const PieLabelSpot& spot = spots[i];
        EXPECT_NE(spot.slice, 2u);
        EXPECT_EQ(spot.right, spot.textX > shape.cx) << i;
        EXPECT_GT(spot.maxWidth, 0);
        EXPECT_LE(spot.textX + (spot.right ? spot.maxWidth : 0), width);
        const bool sameSide = i > 0 && spots[i - 1].right == spot.right;
        if (sameSide) {
            // Labels on the same side must be at least 1.3 font sizes apart vertically.
            EXPECT_GE(spot.y - spots[i - 1].y, fontSize * 1.3 - 1e-9) << i;
        }
    }
    // With no bounds there are no spots.
    EXPECT_TRUE(PlacePieLabels(shape, {}, {}, fontSize, width, height).empty());
}

}  // namespace
}  // namespace vesmar
