// The status the session fills: stopped before the start and after the end, then recording,
// away and locked as the desktop tells, with today's total and the windows and programs counted.
#include "appcore/RecordingStatus.h"

#include <gtest/gtest.h>

#include "appcore/RecordingSession.h"
#include "platform/Logger.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakePresence.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeUserFolders.h"
#include "platform/fake/FakeWindowSystem.h"

namespace vesmar {
namespace {

// Wednesday 2027-03-17, 10:00 UTC.
constexpr TimeValue kStart = 1805277600;
constexpr int kTickMs = 3000;

TEST(RecordingStatusTest, FollowsTheSessionFromStartToFinish) {
    FakeClock clock(kStart);
    FakeWindowSystem windows;
    windows.windows[1] = {0, 10, u"notes.txt - Editor"};
    windows.windows[2] = {0, 20, u"Inbox - Mail"};
    windows.foreground = 1;
    FakeProcessInfo processes;
    processes.names = {{10, u"editor"}, {20, u"mail"}};
    FakeUserFolders folders;
    folders.documents = u"/home/ann/Documents";
    FakeFileSystem files;
    FakeMessageSink messages;
    FakePresence presence;
    presence.reading.msSinceInput = 0;
    CRecordingSession session({clock, windows, processes, folders, files, messages, StderrLogger()},
                              [](std::u16string_view) {});
    session.UsePresence(&presence, nullptr);
    EXPECT_EQ(session.Status(), RecordingStatus{});

    session.Start();
    EXPECT_EQ(session.Status(), (RecordingStatus{RecorderState::kRecording, kStart, 0, 0, 0}));

    // One step of the desktop, then one tick; what the status says after it.
    struct Step {
        WindowId foreground;
        std::int64_t msSinceInput;
        bool locked;
        RecorderState state;
        std::int64_t todaySeconds;
        std::size_t captions, programs;
    };
    const Step steps[] = {
        {1, 0, false, RecorderState::kRecording, 3, 1, 1},
        {2, 0, false, RecorderState::kRecording, 6, 2, 2},
        {2, 0, false, RecorderState::kRecording, 9, 2, 2},
        // No input for longer than the default threshold (5 minutes): away, nothing credited.
        {2, 6 * 60 * 1000, false, RecorderState::kAway, 9, 2, 2},
        {2, 0, true, RecorderState::kLocked, 9, 2, 2},
        {1, 0, false, RecorderState::kRecording, 12, 2, 2},
    };
    TimeValue now = kStart;
    for (const Step& step : steps) {
        windows.foreground = step.foreground;
        presence.reading.msSinceInput = step.msSinceInput;
        presence.reading.locked = step.locked;
        now += kTickMs / 1000;
        clock.Set(now);
        session.Tick(kTickMs);
        EXPECT_EQ(session.Status(), (RecordingStatus{step.state, now, step.todaySeconds,
                                                     step.captions, step.programs}))
            << "after " << now - kStart << " s";
    }

    ASSERT_TRUE(session.Finish());
    EXPECT_EQ(session.Status(), (RecordingStatus{RecorderState::kStopped, now, 12, 2, 2}));
}

}  // namespace
}  // namespace vesmar
