/*
 * Tests CToplevelTable in the order its callers use it: Add hands out a WindowId, then SetTitle,
 * SetAppId, SetState and SetParent stage values that only Done makes visible through Find, Focused
 * and Parent. Focus goes to the most recently activated window and falls back when that window is
 * removed. Ids of removed windows are not reused. CaptionFromUtf8 is checked against decoding the
 * whole title with FromUtf8 and then cutting it to kMaxCaptionUnits.
 */
#include "platform/wlroots/ToplevelTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

const std::vector<std::uint32_t> kActive{kToplevelActivated};
// An empty state list carries no activation, so a Done after it takes the focus away from that
// window.
const std::vector<std::uint32_t> kInactive{};

TEST(ToplevelTable, PropertiesTakeEffectWithDone) {
    CToplevelTable table;
    const WindowId w = table.Add();
    table.SetTitle(w, "Editor");
    table.SetAppId(w, "org.example.Editor");
    table.SetState(w, kActive);
    // Nothing staged shows before Done: there is no focus yet and the title is still empty.
    EXPECT_EQ(table.Focused(), 0u);
    EXPECT_EQ(table.Find(w)->title, u"");

    table.Done(w);
    EXPECT_EQ(table.Focused(), w);
    EXPECT_EQ(table.Find(w)->title, u"Editor");
    EXPECT_EQ(table.Find(w)->appId, "org.example.Editor");

    // A later done without a new title keeps the old one.
    table.SetState(w, kInactive);
    // Only the state was staged, so the title stays and the focus drops to 0, which means no
    // window.
    table.Done(w);
    EXPECT_EQ(table.Find(w)->title, u"Editor");
    EXPECT_EQ(table.Focused(), 0u);
}

TEST(ToplevelTable, FocusFollowsTheLatestActivation) {
    CToplevelTable table;
    const WindowId a = table.Add(), b = table.Add();
    table.SetState(a, kActive);
    table.Done(a);
    // Another seat activates b while a stays activated: the user went to b last.
    table.SetState(b, std::vector<std::uint32_t>{0, kToplevelActivated, 3});
    // b's activation comes after a's, so b holds the focus even though a is still activated.
    table.Done(b);
    EXPECT_EQ(table.Focused(), b);
    // Unrelated states on a do not count as a new activation.
    table.SetState(a, std::vector<std::uint32_t>{kToplevelActivated, 0});
    table.Done(a);
    EXPECT_EQ(table.Focused(), b);

    table.Remove(b);
    // Removing the focused window hands the focus back to a, which is still activated.
    EXPECT_EQ(table.Focused(), a);
    EXPECT_EQ(table.Find(b), nullptr);
    table.Remove(a);
    EXPECT_EQ(table.Focused(), 0u);
    // Events for windows already gone change nothing.
    table.SetState(a, kActive);
    table.Done(a);
    EXPECT_EQ(table.Focused(), 0u);
    // Late events for a cannot land on a new window, because its id is not handed out again.
    EXPECT_NE(table.Add(), a);
}

TEST(ToplevelTable, UnknownStateValuesAreIgnored) {
    CToplevelTable table;
    const WindowId w = table.Add();
    // None of these values is kToplevelActivated, so the window never takes the focus.
    table.SetState(w, std::vector<std::uint32_t>{0, 1, 3, 0xffffffff});
    table.Done(w);
    EXPECT_EQ(table.Focused(), 0u);
}

TEST(ToplevelTable, ParentOnlyWhileItExists) {
    CToplevelTable table;
    const WindowId main = table.Add(), dialog = table.Add();
    table.SetParent(dialog, main);
    table.Done(dialog);
    EXPECT_EQ(table.Parent(dialog), main);
    EXPECT_EQ(table.Parent(main), 0u);

    table.SetParent(main, main);  // a hostile loop onto itself
    table.Done(main);
    // A window named as its own parent reads as having no parent.
    EXPECT_EQ(table.Parent(main), 0u);

    table.Remove(main);
    // The dialog got no new SetParent, yet Parent gives 0 once main is gone.
    EXPECT_EQ(table.Parent(dialog), 0u);

    table.SetParent(dialog, 0);
    table.Done(dialog);
    EXPECT_EQ(table.Parent(dialog), 0u);
}

TEST(ToplevelTable, AppIdIsBounded) {
    CToplevelTable table;
    const WindowId w = table.Add();
    table.SetAppId(w, std::string(100000, 'x'));
    table.Done(w);
    EXPECT_EQ(table.Find(w)->appId.size(), kMaxAppIdBytes);
}

// Decoding only the first bytes must give what decoding everything and cutting would give.
TEST(ToplevelTitle, HostileTitlesAreCutAndDecodedAsWhole) {
    const std::string hangul = "\xED\x95\x9C";      // 한, three bytes, one unit
    const std::string astral = "\xF0\x9F\x98\x80";  // U+1F600, four bytes, two units
    struct Case {
        const char* what;
        std::string title;
    };
    std::string threeByteRun;
    for (int i = 0; i < 600; ++i) threeByteRun += hangul;
    std::string pairAtTheCut;
    for (int i = 0; i < 510; ++i) pairAtTheCut += hangul;
    pairAtTheCut += astral + "tail";
    // The leading a shifts every pair by one unit, so a cut after an even number of units falls
    // inside a pair.
    std::string astralRun;
    for (int i = 0; i < 400; ++i) astralRun += astral;
    const std::vector<Case> cases{
        {"1 MiB of ASCII", std::string(1 << 20, 'a')},
        {"three-byte units past the cut", threeByteRun},
        {"surrogate pairs straddling the cut", "a" + astralRun},
        {"a pair across the last unit", pairAtTheCut},
        {"a sequence cut by the byte bound", threeByteRun.substr(0, 1533) + astral},
        {"invalid bytes", std::string(2000, '\xFF')},
        {"truncated sequence at the end", "Title \xE2\x82"},
        {"overlong and surrogate forms", "\xC0\xAF \xED\xA0\x80 ok"},
        {"control characters", "tab\there\x01\x1b[31m"},
        {"embedded zero", std::string("before\0after", 12)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        std::u16string whole = FromUtf8(c.title);
        // When the cut falls inside a pair, resize leaves a lone high surrogate, and
        // CaptionFromUtf8 must give that same result.
        if (whole.size() > kMaxCaptionUnits) whole.resize(kMaxCaptionUnits);
        EXPECT_EQ(CaptionFromUtf8(c.title), whole) << c.what;
    }
    // ASCII decodes to one unit per byte, so 1 MiB gives exactly the bound.
    EXPECT_EQ(CaptionFromUtf8(std::string(1 << 20, 'a')).size(), kMaxCaptionUnits);
    // The two trailing bytes start a sequence that never ends and become a single U+FFFD.
    EXPECT_EQ(CaptionFromUtf8("Title \xE2\x82"), u"Title \uFFFD");
    EXPECT_EQ(CaptionFromUtf8("\xC3\x9Cn\xC3\xAF c\xC3\xB8" + hangul),
              u"\u00DCn\u00EF c\u00F8\uD55C");
}

TEST(ToplevelTitle, TitleIsStoredCut) {
    CToplevelTable table;
    const WindowId w = table.Add();
    table.SetTitle(w, std::string(1 << 20, 'z'));
    table.Done(w);
    // SetTitle stores the title already cut, not the full 1 MiB.
    EXPECT_EQ(table.Find(w)->title, std::u16string(kMaxCaptionUnits, u'z'));
}

}  // namespace
}  // namespace vesmar
