// Checks the chart images with a real SVG renderer (rsvg-convert): each must render, and at the
// size it was asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/TextConversion.h"
#include "recording/UsageTable.h"
#include "report/ChartImage.h"
#include "report/ReportTable.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

namespace fs = std::filesystem;

// Each case's SVG is written into the fixture's temporary folder, turned into a PNG by the
// external renderer, and measured from the PNG header, so the test exercises a real renderer and
// not only the SVG text.
class ChartRender : public ::testing::Test {
  protected:
    // Renders svg to PNG and returns the PNG's width and height; {0, 0} when it did not render.
    std::pair<int, int> RenderedSize(const std::string& name, const std::string& svg) {
        // The SVG and PNG share the case's name, so each case needs its own name or a later case
        // would overwrite an earlier one's files.
        const fs::path svgPath = m_folder.Utf8Path(name + ".svg");
        const fs::path pngPath = m_folder.Utf8Path(name + ".png");
        // The unnamed stream is closed at the end of this statement, so the SVG is fully on disk
        // before the renderer starts.
        std::ofstream(svgPath, std::ios::binary) << svg;
        // Both paths are wrapped in single quotes so that a temporary folder path with spaces
        // reaches the renderer as one argument.
        const std::string command = std::string(VESMAR_RSVG_CONVERT) + " -o '" + pngPath.string() +
                                    "' '" + svgPath.string() + "'";
        // A non-zero status, whether the shell or the renderer failed, returns {0, 0}; no case
        // expects that size, so a refused SVG shows up as a size mismatch.
        if (std::system(command.c_str()) != 0) return {0, 0};
        std::ifstream png(pngPath, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(png)), {});
        // 24 bytes is the least that holds the 8-byte signature, the IHDR chunk's 4-byte length
        // and 4-byte type, then its width at offset 16 and its height at offset 20.
        const std::vector<unsigned char> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (bytes.size() < 24 || !std::equal(signature.begin(), signature.end(), bytes.begin()))
            return {0, 0};
        // Reads four bytes most significant first, e.g. 00 00 03 E8 gives 1000.
        auto bigEndian = [&](std::size_t at) {
            return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        };
        return {bigEndian(16), bigEndian(20)};  // the IHDR chunk's width and height
    }

  private:
    testing::TempFolder m_folder;
};

// The query a browser asks for after reading the page's image element.
std::string PageQuery(const CUsageTable& table) {
    // The chart address is the text between the first "/chart?" (7 characters, hence the + 7) and
    // the next double quote in the page HTML.
    const std::string html = ToUtf8(RenderTableHtml(table, u"vesmar://charts"));
    const std::size_t start = html.find("/chart?") + 7;
    std::string query = html.substr(start, html.find('"', start) - start);
    // Turns each "&amp;" back into "&" as a browser does when it reads the attribute, so the
    // renderer gets the same query the page would request.
    for (std::size_t at = query.find("&amp;"); at != std::string::npos; at = query.find("&amp;"))
        query.replace(at, 5, "&");
    return query;
}

TEST_F(ChartRender, RendersAtTheRequestedSize) {
    CUsageTable nineSlices;
    const char16_t* captions[] = {
        u"main.cpp - Vesmar - Visual Studio Code",
        u"Inbox (3) - mail & calendar",
        u"\ud55c\uad6d\uc5b4 \ubb38\uc11c.odt - LibreOffice Writer",
        u"Terminal | bash",
        u"Release notes <draft>",
        u"100% done - build log",
        u"Music \u266a",
        u"Photos \U0001F600",
        u"Calculator",
        u"Settings",
        u"Files",
    };
    // Integer division shrinks the minutes by two thirds per caption: 240, 160, 106, 70, 46, 30,
    // 20, 13, 8, 5, 3; the captions carry &, <, |, % and non-ASCII text, including a character
    // outside the BMP.
    int minutes = 240;
    for (const char16_t* caption : captions) {
        nineSlices.Add(caption, minutes * 60);
        minutes = minutes * 2 / 3;
    }
    // One value of 1 followed by i % 7 for i from 1 to 99 gives 100 values, with a zero at every
    // seventh.
    std::string hundred = "chs=600x400&cht=p3&chd=t:1";
    for (int i = 1; i < 100; ++i) hundred += "," + std::to_string(i % 7);

    // The name labels the case and its files; width and height are the PNG size the SVG must
    // render to, e.g. 300 by 40 for the query with a zero size.
    const struct {
        const char* name;
        std::string svg;
        int width, height;
    } cases[] = {
        {"worked-example",
         RenderChartSvg("chs=1000x300&cht=p3&chd=t:75.00,25.00&chl=notepad.exe(3%20min)|"
                        "explorer.exe(1%20min)"),
         1000, 300},
        {"nine-slices", RenderChartSvg(PageQuery(nineSlices)), 1000, 300},
        {"flat", RenderChartSvg("chs=400x300&cht=p&chd=t:60,30,10&chl=a|b|c"), 400, 300},
        {"whole", RenderChartSvg("chs=1000x300&cht=p3&chd=t:100.00&chl=only"), 1000, 300},
        {"empty", RenderChartSvg("chs=1000x300&cht=p3&chd=t:&chl="), 1000, 300},
        {"hundred-slices", RenderChartSvg(hundred), 600, 400},
        {"one-pixel", RenderChartSvg("chs=1x1&cht=p3&chd=t:1,2&chl=a|b"), 1, 1},
        {"error", RenderChartSvg("chs=0x0"), 300, 40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RenderedSize(c.name, c.svg), std::make_pair(c.width, c.height)) << c.name;
    }
}

}  // namespace
}  // namespace vesmar
