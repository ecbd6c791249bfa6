#include "recording/ActivitySampler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeWindowSystem.h"
#include "recording/UsageTable.h"

namespace vesmar {
namespace {

using Entries = CUsageTable::Entries;

class ActivitySamplerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        processes.names = {{100, u"editor"}, {200, u"picker"}};
        desktop.windows[10] = {.owner = 0, .pid = 100, .caption = u"Notes - Editor"};
    }

    void Tick(std::int32_t elapseMs = 3000) { sampler.Sample(captions, filenames, elapseMs); }

    FakeWindowSystem desktop;
    FakeProcessInfo processes;
    CActivitySampler sampler{desktop, processes};
    CUsageTable captions;
    CUsageTable filenames;
};

TEST_F(ActivitySamplerTest, NoForegroundWindowCreditsNothingAndAsksNothingMore) {
    desktop.foreground = 0;
    Tick();
    EXPECT_TRUE(captions.empty());
    EXPECT_TRUE(filenames.empty());
    EXPECT_EQ(desktop.ownerCalls + desktop.processCalls + desktop.captionCalls, 0);
}

TEST_F(ActivitySamplerTest, DialogOfAnotherProgramCountsUnderTheMainWindow) {
    desktop.windows[11] = {.owner = 10, .pid = 200, .caption = u"Open File"};
    desktop.foreground = 11;
    Tick();
    EXPECT_EQ(captions.entries(), (Entries{{u"Notes - Editor", 3}}));
    EXPECT_EQ(filenames.entries(), (Entries{{u"editor", 3}}));
}

TEST_F(ActivitySamplerTest, ClimbsAChainOfOwnersToItsTop) {
    desktop.windows[11] = {.owner = 10, .pid = 100, .caption = u"Options"};
    desktop.windows[12] = {.owner = 11, .pid = 100, .caption = u"Colour"};
    desktop.foreground = 12;
    Tick();
    EXPECT_EQ(captions.entries(), (Entries{{u"Notes - Editor", 3}}));
}

// Failures of the window system or the process lookup give the empty text, credited like any
// other key.
TEST_F(ActivitySamplerTest, MissingTextsCreditTheEmptyKey) {
    struct Case {
        const char* what;
        WindowId foreground;
        FakeWindow window;
        std::u16string caption, name;
    } cases[] = {
        {"empty caption", 20, {.owner = 0, .pid = 100, .caption = u""}, u"", u"editor"},
        {"unreadable process", 20, {.owner = 0, .pid = 300, .caption = u"Secret"}, u"Secret", u""},
        {"no process id", 20, {.owner = 0, .pid = std::nullopt, .caption = u"Old"}, u"Old", u""},
        {"window just destroyed", 21, FakeWindow{}, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindowSystem desktopNow;
        desktopNow.windows[20] = c.window;
        desktopNow.foreground = c.foreground;
        CActivitySampler samplerNow(desktopNow, processes);
        CUsageTable captionsNow, filenamesNow;
        samplerNow.Sample(captionsNow, filenamesNow, 3000);
        EXPECT_EQ(captionsNow.entries(), (Entries{{c.caption, 3}}));
        EXPECT_EQ(filenamesNow.entries(), (Entries{{c.name, 3}}));
    }
}

TEST_F(ActivitySamplerTest, WindowWithoutProcessIdLooksNothingUp) {
    desktop.windows[10].pid = std::nullopt;
    desktop.foreground = 10;
    Tick();
    EXPECT_EQ(processes.lookups, 0);
}

TEST_F(ActivitySamplerTest, WithoutAProcessTheWindowSystemsProgramNameIsCreditedAndCut) {
    desktop.windows[10].pid = std::nullopt;
    desktop.programNames[10] = u"thunderbird" + std::u16string(300, u'x');
    desktop.foreground = 10;
    Tick();
    EXPECT_EQ(filenames.entries(), (Entries{{u"thunderbird" + std::u16string(248, u'x'), 3}}));
    EXPECT_EQ(processes.lookups, 0);
}

TEST_F(ActivitySamplerTest, LongTextsAreCutToWhatTheTablesHold) {
    std::u16string caption(600, u'c');
    caption[510] = u'L';  // the last unit kept
    desktop.windows[10].caption = caption;
    processes.names[100] = std::u16string(300, u'n');
    desktop.foreground = 10;
    Tick();
    EXPECT_EQ(captions.entries(), (Entries{{std::u16string(510, u'c') + u'L', 3}}));
    EXPECT_EQ(filenames.entries(), (Entries{{std::u16string(259, u'n'), 3}}));
}

// The cut counts UTF-16 units, as the tables do: a pair cut in half keeps its first unit.
TEST_F(ActivitySamplerTest, CutMaySplitASurrogatePair) {
    std::u16string caption(510, u'a');
    caption += u"\U0001F600";
    desktop.windows[10].caption = caption;
    desktop.foreground = 10;
    Tick();
    ASSERT_EQ(captions.size(), 1u);
    const std::u16string& key = captions.entries().begin()->first;
    EXPECT_EQ(key.size(), 511u);
    EXPECT_EQ(key.back(), char16_t(0xD83D));
}

TEST_F(ActivitySamplerTest, TextEndsAtItsFirstZeroUnit) {
    desktop.windows[10].caption = std::u16string(u"Title\0hidden", 12);
    desktop.foreground = 10;
    Tick();
    EXPECT_EQ(captions.entries(), (Entries{{u"Title", 3}}));
}

TEST_F(ActivitySamplerTest, TwoWindowsOfOneProgramShareItsName) {
    desktop.windows[11] = {.owner = 0, .pid = 100, .caption = u"Todo - Editor"};
    desktop.foreground = 10;
    Tick();
    desktop.foreground = 11;
    Tick();
    Tick();
    EXPECT_EQ(captions.entries(), (Entries{{u"Notes - Editor", 3}, {u"Todo - Editor", 6}}));
    EXPECT_EQ(filenames.entries(), (Entries{{u"editor", 9}}));
}

TEST_F(ActivitySamplerTest, CreditIsThePeriodInWholeSecondsRoundedTowardZero) {
    const struct {
        std::int32_t elapseMs;
        std::int64_t credit;
    } cases[] = {{3000, 3}, {2999, 2}, {999, 0}, {-2999, -2}, {INT32_MAX, 2147483}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapseMs);
        captions.Clear();
        filenames.Clear();
        desktop.foreground = 10;
        Tick(c.elapseMs);
        // A zero credit still creates the entries.
        EXPECT_EQ(captions.entries(), (Entries{{u"Notes - Editor", c.credit}}));
        EXPECT_EQ(filenames.entries(), (Entries{{u"editor", c.credit}}));
    }
}

// A window transient for itself or for its own dialog: the climb ends at the last window it
// had not seen yet.
TEST_F(ActivitySamplerTest, OwnerLoopEnds) {
    const struct {
        const char* what;
        std::map<WindowId, WindowId> owners;  // window -> owner
        WindowId foreground;
        std::u16string credited;
    } cases[] = {
        {"own owner", {{1, 1}}, 1, u"w1"},
        {"main window owned by its dialog", {{1, 2}, {2, 1}}, 2, u"w1"},
        {"loop above the dialog", {{1, 2}, {2, 3}, {3, 2}}, 1, u"w3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindowSystem looped;
        for (const auto& [window, owner] : c.owners) {
            looped.windows[window] = {.owner = owner,
                                      .pid = 100,
                                      .caption = u"w" + std::u16string(1, char16_t(u'0' + window))};
        }
        looped.foreground = c.foreground;
        CActivitySampler loopSampler(looped, processes);
        CUsageTable loopCaptions, loopFilenames;
        loopSampler.Sample(loopCaptions, loopFilenames, 3000);
        EXPECT_EQ(loopCaptions.entries(), (Entries{{c.credited, 3}}));
    }
}

// The focused program left for the presence sources: the top-level window's process and the name
// the tables credit; nothing once no window has the focus.
TEST_F(ActivitySamplerTest, NotesTheFocusedProgramForThePresenceSources) {
    desktop.windows[11] = {.owner = 10, .pid = 200, .caption = u"Open File"};
    desktop.windows[12] = {.owner = 0, .pid = std::nullopt, .caption = u"Mail"};
    desktop.programNames[12] = u"thunderbird";
    const struct {
        WindowId foreground;
        std::optional<FocusedProgram> noted;
    } cases[] = {
        {10, FocusedProgram{100, u"editor"}},
        {11, FocusedProgram{100, u"editor"}},
        {12, FocusedProgram{std::nullopt, u"thunderbird"}},
        {0, std::nullopt},
    };
    CFocusedProgramNote note;
    CActivitySampler noting(desktop, processes);
    noting.NoteFocusIn(&note);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.foreground);
        note.Set(FocusedProgram{999, u"stale"});
        desktop.foreground = c.foreground;
        noting.ReadForeground();
        EXPECT_EQ(note.Get(), c.noted);
    }
}

TEST_F(ActivitySamplerTest, EndlessChainOfOwnersEnds) {
    // Every window owned by a new one: no loop to find, only a bound to hit.
    for (WindowId w = 1; w <= 100000; ++w) desktop.windows[w].owner = w + 1;
    desktop.foreground = 1;
    Tick();
    EXPECT_EQ(captions.size(), 1u);
    EXPECT_LT(desktop.ownerCalls, 100);
}

}  // namespace
}  // namespace vesmar
