/*
 * Checks chart queries in the chs/cht/chd/chl style. ParseChartQuery turns a query into a
 * ChartRequest of size, pie kind, values and decoded labels, or into a ChartQueryError with a
 * reason. RenderChartSvg draws the request as SVG text and gives a small error image for any query
 * it rejects.
 */
#include "report/ChartImage.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "report/ChartQuery.h"

namespace vesmar {
namespace {

// A 1000 by 300 3D pie with two slices of 75 and 25, and labels percent-escaped with %20 for
// spaces.
constexpr std::string_view kWorkedExample =
    "chs=1000x300&cht=p3&chd=t:75.00,25.00&chl=notepad.exe(3%20min)|explorer.exe(1%20min)";

// On a parse error the test is marked failed and a default request is returned, so the later
// checks still run.
ChartRequest Parsed(std::string_view query) {
    auto parsed = ParseChartQuery(query);
    if (auto* error = std::get_if<ChartQueryError>(&parsed)) {
        ADD_FAILURE() << query << ": " << error->reason;
        return {};
    }
    return std::get<ChartRequest>(std::move(parsed));
}

bool IsErrorImage(const std::string& svg) {
    // The size cap tells the short error image apart from a full chart that might hold the same
    // words.
    return svg.find("Chart not drawn") != std::string::npos && svg.size() < 1024;
}

TEST(ParseChartQuery, ReadsTheWorkedExample) {
    const ChartRequest request = Parsed(kWorkedExample);
    EXPECT_EQ(request.width, 1000);
    EXPECT_EQ(request.height, 300);
    EXPECT_EQ(request.kind, ChartKind::kPie3D);
    EXPECT_EQ(request.values, (std::vector<double>{75, 25}));
    EXPECT_EQ(request.labels,
              (std::vector<std::u16string>{u"notepad.exe(3 min)", u"explorer.exe(1 min)"}));
}

TEST(ParseChartQuery, SplitsLabelsBeforeDecodingThem) {
    const ChartRequest request = Parsed(
        "chl=a%7cb|%ea%b0%80%EA%B0%81|Others(1 hour 0 min)|x%01y|ignored&cht=p&chs=400x300&"
        "chd=t:1,2,3,4&unknown=1");
    EXPECT_EQ(request.kind, ChartKind::kPie);
    EXPECT_EQ(request.labels, (std::vector<std::u16string>{u"a|b", u"\uac00\uac01",
                                                           u"Others(1 hour 0 min)", u"x\ufffdy"}));
}

TEST(ParseChartQuery, APercentWithoutHexDigitsIsAPlainPercent) {
    // The page writes a caption's '%' as it is: "100% done" arrives as "100%%20done".
    EXPECT_EQ(Parsed("chs=10x10&cht=p&chd=t:1,1,1,1&chl=100%%20done|%zz|50%|%4").labels,
              (std::vector<std::u16string>{u"100% done", u"%zz", u"50%", u"%4"}));
}

TEST(ParseChartQuery, MissingLabelsAreEmptyAndAnEmptyValueListIsAnEmptyChart) {
    // With two values and one label, the missing label is empty. "t:" with no numbers parses to an
    // empty chart rather than an error.
    EXPECT_EQ(Parsed("chs=10x10&cht=p3&chd=t:1,2&chl=a").labels,
              (std::vector<std::u16string>{u"a", u""}));
    EXPECT_TRUE(Parsed("chs=1000x300&cht=p3&chd=t:&chl=").values.empty());
}

TEST(RenderChartSvg, BrokenOrHostileQueriesGiveTheSmallErrorImage) {
    // One 70,000-character label and 5,001 slices must both be refused.
    const std::string tooLong = "chs=10x10&cht=p&chd=t:1&chl=" + std::string(70000, 'a');
    std::string manySlices = "chs=10x10&cht=p&chd=t:1";
    for (int i = 0; i < 5000; ++i) manySlices += ",1";
    const std::string queries[] = {
        "",
        "chs=1000x300&chd=t:1",      // no chart type
        "cht=p3&chd=t:1",            // no size
        "chs=0x300&cht=p3&chd=t:1",  // zero size
        "chs=1000x0&cht=p3&chd=t:1",
        "chs=1000x301&cht=p3&chd=t:1",                // 301,000 pixels
        "chs=1001x100&cht=p3&chd=t:1",                // wider than the service allows
        "chs=99999999999999999999x1&cht=p3&chd=t:1",  // overflowing size
        "chs=-5x10&cht=p3&chd=t:1",
        "chs=1e3x300&cht=p3&chd=t:1",
        "chs=1000&cht=p3&chd=t:1",
        "chs=1000x300&cht=bvs&chd=t:1",    // not a pie
        "chs=1000x300&cht=p3&chd=s:AB",    // not text encoding
        "chs=1000x300&cht=p3&chd=t:1,-1",  // negative value
        "chs=1000x300&cht=p3&chd=t:1,abc",
        "chs=1000x300&cht=p3&chd=t:1,,2",
        "chs=1000x300&cht=p3&chd=t:nan",
        "chs=1000x300&cht=p3&chd=t:inf",
        "chs=1000x300&cht=p3&chd=t:1e999",
        "chs=1000x300&cht=p3&chd=t:1&chl=%c3",  // escapes of malformed UTF-8
        "chs=1000x300&cht=p3&chd=t:1&chl=%ff%fe",
        "chs=1000x300&cht=p3&chd=t:1&chl=%ed%a0%80",
        "chs=1000x300&cht=p3&chd=t:1&chl=a\xC3",
        manySlices,
        tooLong,
    };
    for (const std::string& query : queries) {
        EXPECT_TRUE(IsErrorImage(RenderChartSvg(query))) << query.substr(0, 80);
    }
}

TEST(RenderChartSvg, DrawsOneColouredSliceAndWallPerValueAndEveryLabel) {
    const std::string svg = RenderChartSvg(kWorkedExample);
    EXPECT_FALSE(IsErrorImage(svg));
    EXPECT_NE(svg.find("width=\"1000\" height=\"300\""), std::string::npos);
    EXPECT_NE(svg.find(">notepad.exe(3 min)</text>"), std::string::npos);
    EXPECT_NE(svg.find(">explorer.exe(1 min)</text>"), std::string::npos);
    // A top and a wall for each slice (both reach the front half), in distinct colours.
    EXPECT_NE(svg.find("fill=\"#3366CC\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#DC3912\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#23478E\""), std::string::npos);  // the first slice's wall
    EXPECT_EQ(svg.find("#FF9900"), std::string::npos);
    // The flat pie has no walls.
    const std::string flat = RenderChartSvg("chs=400x300&cht=p&chd=t:75,25&chl=a|b");
    EXPECT_EQ(flat.find("#23478E"), std::string::npos);
}

TEST(RenderChartSvg, EscapesLabelsForXml) {
    const std::string svg =
        RenderChartSvg("chs=1000x300&cht=p3&chd=t:50,50&chl=%3cb%3e%26%22'|%3c%2fsvg%3e");
    // All five XML special characters are escaped, and a label spelling "</svg>" leaves only the
    // document's own closing tag.
    EXPECT_NE(svg.find("&lt;b&gt;&amp;&quot;&apos;"), std::string::npos);
    EXPECT_NE(svg.find("&lt;/svg&gt;"), std::string::npos);
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
    EXPECT_EQ(svg.find("</svg>"), svg.rfind("</svg>"));
}

TEST(RenderChartSvg, CutsLongLabelsToTheRoomBesideThePie) {
    const std::string svg =
        RenderChartSvg("chs=1000x300&cht=p3&chd=t:100&chl=" + std::string(300, 'w'));
    // No run of 100 'w's survives, so the label is cut to fewer than 100 characters.
    EXPECT_EQ(svg.find(std::string(100, 'w')), std::string::npos);
    EXPECT_NE(svg.find("\xE2\x80\xA6</text>"), std::string::npos);  // ends in an ellipsis
}

}  // namespace
}  // namespace vesmar
