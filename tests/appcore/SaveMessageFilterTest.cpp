// Which save failures open a box and which go to the log line, alone and in front of the day
// cycle as the program stacks them.
#include "appcore/SaveMessageFilter.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeWindowSystem.h"
#include "recording/DayCycle.h"
#include "storage/DailyLogFile.h"
#include "storage/DailyLogStore.h"
#include "storage/LogLocation.h"

namespace vesmar {
namespace {

constexpr std::u16string_view kDenied = u"File could not be opened 5\n";
constexpr std::u16string_view kFull = u"File could not be opened 13\n";

// One save: who asked for it, the messages it gives (none: it worked), and whether it ran.
struct Save {
    SaveOrigin origin;
    std::vector<std::u16string_view> messages;
    bool ran = true;
};

struct Case {
    const char* name;
    std::vector<Save> saves;
    std::vector<std::u16string> boxes;
    std::vector<std::u16string> logged;
};

class SaveMessageFilterTest : public ::testing::TestWithParam<Case> {};

TEST_P(SaveMessageFilterTest, ShowsOrLogs) {
    FakeMessageSink boxes;
    std::vector<std::u16string> logged;
    CSaveMessageFilter filter(boxes, [&](std::u16string_view text) { logged.emplace_back(text); });
    for (const Save& save : GetParam().saves) {
        const bool ran = filter.RunSave(save.origin, [&] {
            for (const auto text : save.messages) filter.ShowMessage(text);
            return save.ran;
        });
        EXPECT_EQ(ran, save.ran);
    }
    EXPECT_EQ(boxes.messages, GetParam().boxes);
    EXPECT_EQ(logged, GetParam().logged);
}

constexpr auto kUser = SaveOrigin::kUser;
constexpr auto kCheckpoint = SaveOrigin::kCheckpoint;
const std::u16string kD(kDenied);
const std::u16string kF(kFull);

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveMessageFilterTest,
    ::testing::Values(
        Case{"CheckpointRepeatGoesToTheLog",
             {{kCheckpoint, {kDenied, kDenied}}, {kCheckpoint, {kDenied, kDenied}}},
             {kD},
             {kD, kD, kD}},
        Case{"ChangedFailureShowsAgain",
             {{kCheckpoint, {kDenied}}, {kCheckpoint, {kFull}}, {kCheckpoint, {kFull}}},
             {kD, kF},
             {kF}},
        Case{"UserSaveAlwaysShows",
             {{kCheckpoint, {kDenied}}, {kUser, {kDenied}}, {kUser, {kDenied}}},
             {kD, kD, kD},
             {}},
        Case{"RepeatAfterAUserSaveIsLoggedAgain",
             {{kUser, {kDenied}}, {kCheckpoint, {kDenied}}},
             {kD},
             {kD}},
        Case{"ASaveThatWorksEndsTheFailure",
             {{kCheckpoint, {kDenied}}, {kCheckpoint, {}}, {kCheckpoint, {kDenied}}},
             {kD, kD},
             {}},
        Case{"AUserSaveThatWorksEndsTheFailure",
             {{kCheckpoint, {kDenied}}, {kUser, {}}, {kCheckpoint, {kDenied}}},
             {kD, kD},
             {}},
        Case{"ASaveThatDidNotRunEndsNothing",
             {{kCheckpoint, {kDenied}}, {kCheckpoint, {}, false}, {kCheckpoint, {kDenied}}},
             {kD},
             {kD}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SaveMessageFilterNestingTest, ASaveAskedForInsideABoxLeavesTheOuterSaveAsItWas) {
    FakeMessageSink boxes;
    std::vector<std::u16string> logged;
    CSaveMessageFilter filter(boxes, [&](std::u16string_view text) { logged.emplace_back(text); });
    filter.RunSave(kCheckpoint, [&] {
        filter.ShowMessage(kDenied);
        // While the box would be open, the next checkpoint and a period view ask to save; the
        // cycle refuses both, without a message.
        EXPECT_FALSE(filter.RunSave(kCheckpoint, [] { return false; }));
        EXPECT_FALSE(filter.RunSave(kUser, [] { return false; }));
        filter.ShowMessage(kDenied);  // the outer save's second file, still the checkpoint's
        return true;
    });
    EXPECT_EQ(boxes.messages, std::vector<std::u16string>{kD});
    EXPECT_EQ(logged, std::vector<std::u16string>{kD});
    // The outer save had messages: the failure is still on.
    filter.RunSave(kCheckpoint, [&] {
        filter.ShowMessage(kDenied);
        return true;
    });
    EXPECT_EQ(boxes.messages.size(), 1u);
}

TEST(SaveMessageFilterEndTest, NoBoxOnceTheProgramEndsOrTheDisplayIsGone) {
    struct Case {
        const char* name;
        bool quiet;
        bool displayLost;
        std::vector<std::u16string> boxes;
    };
    const Case cases[] = {
        {"running", false, false, {kD}},
        {"ending", true, false, {}},
        {"display lost", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMessageSink boxes;
        std::vector<std::u16string> logged;
        CSaveMessageFilter filter(
            boxes, [&](std::u16string_view text) { logged.emplace_back(text); },
            [&] { return c.displayLost; });
        if (c.quiet) filter.SetQuiet();
        // A save the user asked for, which would always get its box while one can be answered.
        filter.RunSave(kUser, [&] {
            filter.ShowMessage(kDenied);
            return true;
        });
        EXPECT_EQ(boxes.messages, c.boxes);
        EXPECT_EQ(logged.size(), 1u - c.boxes.size());
    }
}

constexpr TimeValue kHour = 3600;
// 2009-03-27 00:00:00 in Europe/Berlin.
constexpr TimeValue kMarch27 = 1238108400;
const std::u16string kDir = u"/logs/";

class SaveMessageFilterDayCycleTest : public ::testing::Test {
  protected:
    SaveMessageFilterDayCycleTest() {
        desktop.windows[1] = FakeWindow{0, 100, u"Untitled - Notepad"};
        processes.names = {{100, u"notepad"}};
        desktop.foreground = 1;
    }

    std::u16string Path(std::u16string_view date, std::u16string_view kind) {
        return kDir + std::u16string(date) + u"_" + std::u16string(kind) + u".log";
    }

    // The seconds of key in the file at path, or -1 when there is no such file.
    std::int64_t FileSeconds(const std::u16string& path, std::u16string_view key) {
        auto it = files.files.find(path);
        if (it == files.files.end()) return -1;
        CUsageTable table;
        EXPECT_EQ(ParseTableInto(it->second, table), ParseResult::kOk);
        auto entry = table.entries().find(key);
        return entry == table.entries().end() ? 0 : entry->second;
    }

    ScopedTimeZone tz{"Europe/Berlin"};
    FakeClock clock{kMarch27 + 9 * kHour};
    FakeFileSystem files;
    FakeMessageSink messages;
    CLogLocation location{kDir, clock};
    FakeWindowSystem desktop;
    FakeProcessInfo processes;
    CActivitySampler sampler{desktop, processes};
};

TEST_F(SaveMessageFilterDayCycleTest,
       TicksGoOnWhileAFailedSavesBoxWaitsAndTheNextSaveKeepsThemAll) {
    // The program's own stack: checkpoint failures pass the repeat filter before the "box".
    std::vector<std::u16string> logged;
    CSaveMessageFilter filter(messages,
                              [&](std::u16string_view text) { logged.emplace_back(text); });
    CDailyLogFiles filteredFiles{files, filter};
    CDailyLogStore filteredStore{location, filteredFiles};
    CDayCycle program{clock, filteredStore, sampler};
    const auto checkpoint = [&] {
        return filter.RunSave(SaveOrigin::kCheckpoint, [&] { return program.SaveNow(); });
    };

    TimeValue t = kMarch27 + 9 * kHour;
    clock.Set(t);
    program.Start();
    const auto tick = [&] {
        t += 3;
        clock.Set(t);
        program.OnTimer(3000);
    };
    tick();

    // The folder becomes unwritable; the first checkpoint's box stays open over three more
    // checkpoints, a minute of ticks each, and the folder is writable again before it closes.
    files.writeFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
    int ticksInBox = 0;
    bool boxSeen = false;
    messages.onShow = [&](std::u16string_view) {
        if (std::exchange(boxSeen, true)) return;
        for (int minute = 0; minute < 3; ++minute) {
            for (int i = 0; i < 20; ++i, ++ticksInBox) tick();
            EXPECT_FALSE(checkpoint());  // cannot run inside the box: nothing to show either
        }
        EXPECT_EQ(program.captions().Total(), 3 + 3 * ticksInBox);
    };
    checkpoint();
    EXPECT_EQ(ticksInBox, 60);
    EXPECT_EQ(messages.messages, std::vector<std::u16string>{u"File could not be opened 5\n"});
    // The Filename save after the box met the same failure: to the log, not a second box.
    EXPECT_EQ(logged.size(), 1u);

    // Further checkpoints with the same failure stay off the screen; the ticks go on.
    for (int minute = 0; minute < 2; ++minute) {
        for (int i = 0; i < 20; ++i) tick();
        EXPECT_TRUE(checkpoint());
    }
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(logged.size(), 5u);

    files.writeFailure.reset();
    tick();
    EXPECT_TRUE(checkpoint());
    const std::int64_t recorded = t - (kMarch27 + 9 * kHour);
    EXPECT_EQ(recorded, 3 * (1 + 60 + 40 + 1));
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kCaptionKind), u"Untitled - Notepad"), recorded);
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kFilenameKind), u"notepad"), recorded);

    // Over: the next failure is news and gets its box.
    files.nextFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
    checkpoint();
    EXPECT_EQ(messages.messages.size(), 2u);
}

}  // namespace
}  // namespace vesmar
