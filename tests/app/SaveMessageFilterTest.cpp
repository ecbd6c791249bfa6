// Which save failures open a box and which go to the log line.
#include "storage/SaveMessageFilter.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeMessageSink.h"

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

}  // namespace
}  // namespace vesmar
