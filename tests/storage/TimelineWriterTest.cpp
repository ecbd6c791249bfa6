// The timeline writer over an in-memory file system: when it appends, how it cuts at midnight,
// and how it goes on from a file an earlier run left, torn or not.
#include "storage/TimelineWriter.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileSystem.h"

namespace vesmar {
namespace {

constexpr TimeValue kHour = 3600;
// 2009-03-27 00:00:00 in Europe/Berlin; the clocks go forward on the 29th at 02:00.
constexpr TimeValue kMarch27 = 1238108400;
constexpr TimeValue kMarch28 = kMarch27 + 24 * kHour;
constexpr TimeValue kMarch29 = kMarch28 + 24 * kHour;
const std::u16string kDir = u"/logs/";

class TimelineWriterTest : public ::testing::Test {
  protected:
    std::u16string Path(std::u16string_view date) {
        return kDir + std::u16string(date) + u"_Timeline.log";
    }
    TimelineContent Read(std::u16string_view date) {
        auto it = files.files.find(Path(date));
        if (it == files.files.end()) return {};
        return ParseTimeline(it->second);
    }
    void Active(TimeValue start, TimeValue end, std::u16string_view caption) {
        writer.Add({start, end, PresenceState::kActive, end - start, caption, u"prog"});
    }

    ScopedTimeZone tz{"Europe/Berlin"};
    FakeClock clock{kMarch27};
    FakeFileSystem files;
    CLogLocation location{kDir, clock};
    CTimelineWriter writer{location, files, clock};
};

TEST_F(TimelineWriterTest, AppendsAtMostOnceAMinuteAndLosesAtMostTheLastMinute) {
    const TimeValue t0 = kMarch27 + 9 * kHour;
    for (TimeValue t = t0; t < t0 + 30 * 60; t += 3) {
        // A window change every 20 seconds: far more changes than appends.
        Active(t, t + 3, (t - t0) % 40 < 20 ? u"one" : u"two");
        const TimelineContent read = Read(u"09_03_27");
        const TimeValue stored = read.spans.empty() ? t0 : read.spans.back().end;
        EXPECT_LE(t + 3 - stored, kTimelineFlushSeconds + 3) << "at " << t - t0;
    }
    EXPECT_LE(files.appends, 31);
    EXPECT_GE(files.appends, 29);
    writer.Flush();
    const TimelineContent read = Read(u"09_03_27");
    EXPECT_EQ(read.status, TimelineContent::Status::kOk);
    EXPECT_EQ(read.spans.size(), 90u);
    EXPECT_EQ(read.spans.back().end, t0 + 30 * 60);
    EXPECT_EQ(read.spans.front().offset, 3600);
}

TEST_F(TimelineWriterTest, ALongSpanIsStoredAsItGrowsAndReadsBackAsOne) {
    const TimeValue t0 = kMarch27 + 9 * kHour;
    for (TimeValue t = t0; t < t0 + kHour; t += 3) Active(t, t + 3, u"one");
    writer.Flush();
    const TimelineContent read = Read(u"09_03_27");
    ASSERT_EQ(read.spans.size(), 1u);
    EXPECT_EQ(read.spans[0].start, t0);
    EXPECT_EQ(read.spans[0].end, t0 + kHour);
    EXPECT_EQ(read.spans[0].seconds, kHour);
}

TEST_F(TimelineWriterTest, PiecesAreCutAtEachLocalMidnight) {
    // Asleep from Friday 22:00 to Sunday 10:00, across the change to summer time.
    writer.Add({kMarch28 - 2 * kHour, kMarch29 + 9 * kHour, PresenceState::kAsleep, 0, {}, {}});
    Active(kMarch29 + 9 * kHour, kMarch29 + 9 * kHour + 3, u"one");
    // An active tick ending just after a midnight belongs whole to the new date, as its credit.
    Active(kMarch29 + 24 * kHour - kHour - 1, kMarch29 + 23 * kHour + 2, u"two");
    writer.Flush();
    const TimelineContent friday = Read(u"09_03_27");
    const TimelineContent saturday = Read(u"09_03_28");
    const TimelineContent sunday = Read(u"09_03_29");
    ASSERT_EQ(friday.spans.size(), 1u);
    EXPECT_EQ(friday.spans[0].end, kMarch28);
    ASSERT_EQ(saturday.spans.size(), 1u);
    EXPECT_EQ(saturday.spans[0].start, kMarch28);
    EXPECT_EQ(saturday.spans[0].end, kMarch29);
    ASSERT_EQ(sunday.spans.size(), 2u);
    EXPECT_EQ(sunday.spans[0].start, kMarch29);
    EXPECT_EQ(sunday.spans[1].offset, 7200);  // summer time by then
    // Sunday has 23 hours: Monday begins 23 hours after Sunday's midnight.
    const TimelineContent monday = Read(u"09_03_30");
    ASSERT_EQ(monday.spans.size(), 1u);
    EXPECT_EQ(monday.spans[0].start, kMarch29 + 23 * kHour - 1);
    EXPECT_EQ(monday.ExpandAll()[0].caption, u"two");
}

TEST_F(TimelineWriterTest, GoesOnFromAnEarlierRunAndCutsItsTornTail) {
    const TimeValue t0 = kMarch27 + 9 * kHour;
    Active(t0, t0 + 3, u"one");
    writer.Flush();
    // The earlier run was killed in the middle of an append.
    std::vector<std::byte>& file = files.files[Path(u"09_03_27")];
    const std::size_t whole = file.size();
    file.insert(file.end(), {std::byte{0x0D}, std::byte{0x02}, std::byte{0x00}});

    CTimelineWriter next(location, files, clock);
    next.Add({t0 + 100, t0 + 103, PresenceState::kActive, 3, u"one", u"prog"});
    next.Flush();
    const TimelineContent read = Read(u"09_03_27");
    EXPECT_EQ(read.status, TimelineContent::Status::kOk);
    ASSERT_EQ(read.spans.size(), 2u);
    EXPECT_EQ(read.spans[1].start, t0 + 100);
    // "one" and "prog" were not written again.
    EXPECT_LT(file.size() - whole, 14u);
}

TEST_F(TimelineWriterTest, AFileThatIsNoTimelineIsMovedAsideAndANewOneBegun) {
    const std::vector<std::byte> foreign(40, std::byte{'x'});
    files.files[Path(u"09_03_27")] = foreign;
    files.files[Path(u"09_03_27") + u".foreign"] = {};  // that name is taken: the next one
    Active(kMarch27 + kHour, kMarch27 + kHour + 3, u"one");
    writer.Flush();
    const std::u16string aside = Path(u"09_03_27") + u".foreign-2";
    EXPECT_EQ(files.files[aside], foreign);
    ASSERT_TRUE(writer.movedAside().has_value());
    EXPECT_EQ(*writer.movedAside(), aside);
    const TimelineContent read = Read(u"09_03_27");
    EXPECT_EQ(read.status, TimelineContent::Status::kOk);
    EXPECT_EQ(read.spans.size(), 1u);
    EXPECT_FALSE(writer.lastFailure().has_value());
}

// Another file put in the place of the one being appended to (or the file gone) is not
// appended to: it is kept aside whole, and the day goes on in a new timeline.
TEST_F(TimelineWriterTest, AFileSwappedInIsKeptAsideAndANewTimelineGoesOn) {
    Active(kMarch27 + kHour, kMarch27 + kHour + 3, u"one");
    writer.Flush();
    const std::vector<std::byte> foreign(12, std::byte{'y'});
    ASSERT_TRUE(files.ReplaceWholeFile(Path(u"09_03_27"), foreign).ok());  // a new inode
    Active(kMarch27 + kHour + 3, kMarch27 + kHour + 6, u"two");
    writer.Flush();
    EXPECT_EQ(files.files[Path(u"09_03_27") + u".foreign"], foreign);
    ASSERT_TRUE(writer.movedAside().has_value());
    std::vector<TimelineSpan> spans = Read(u"09_03_27").ExpandAll();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].caption, u"two");

    // The same file grown by someone else is no longer the one written either.
    files.files[Path(u"09_03_27")].push_back(std::byte{0});
    Active(kMarch27 + kHour + 6, kMarch27 + kHour + 9, u"three");
    writer.Flush();
    EXPECT_EQ(files.files.count(Path(u"09_03_27") + u".foreign-2"), 1u);
    spans = Read(u"09_03_27").ExpandAll();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].caption, u"three");

    // A file that went is begun again, with its texts.
    files.files.erase(Path(u"09_03_27"));
    Active(kMarch27 + kHour + 9, kMarch27 + kHour + 12, u"four");
    writer.Flush();
    spans = Read(u"09_03_27").ExpandAll();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].caption, u"four");
}

TEST_F(TimelineWriterTest, AFileThatCannotBeReadIsReportedAndNotAppendedTo) {
    files.files[Path(u"09_03_27")] = std::vector<std::byte>(40, std::byte{'x'});
    files.nextFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
    Active(kMarch27 + kHour, kMarch27 + kHour + 3, u"one");
    writer.Flush();
    ASSERT_TRUE(writer.lastFailure().has_value());
    EXPECT_EQ(writer.lastFailure()->cause, FileCause::kAccessDenied);
    EXPECT_EQ(files.appends, 1);  // the open that failed, nothing written
    EXPECT_EQ(files.files[Path(u"09_03_27")], std::vector<std::byte>(40, std::byte{'x'}));
}

TEST_F(TimelineWriterTest, AFailedAppendIsReportedAndTheFileStaysReadable) {
    const TimeValue t0 = kMarch27 + 9 * kHour;
    Active(t0, t0 + 3, u"one");
    writer.Flush();
    files.nextFailure = FileResult{FileResult::Stage::kIO, FileCause::kDiskFull, u"full"};
    Active(t0 + 3, t0 + 6, u"two");
    writer.Flush();
    ASSERT_TRUE(writer.lastFailure().has_value());
    EXPECT_EQ(writer.lastFailure()->cause, FileCause::kDiskFull);
    Active(t0 + 6, t0 + 9, u"three");
    writer.Flush();
    EXPECT_FALSE(writer.lastFailure().has_value());
    const TimelineContent read = Read(u"09_03_27");
    EXPECT_EQ(read.status, TimelineContent::Status::kOk);
    ASSERT_EQ(read.spans.size(), 2u);
    EXPECT_EQ(read.ExpandAll()[1].caption, u"three");
}

TEST_F(TimelineWriterTest, ABusyDayTakesTensOfKilobytes) {
    // 3000 focus changes among 300 captions of 40 characters and 20 programs over 12 hours,
    // with an away stretch every hour.
    TimeValue t = kMarch27 + 7 * kHour;
    for (int i = 0; i < 3000; ++i) {
        std::u16string caption = u"Document number " + std::u16string(1, u'A' + i % 26) +
                                 std::u16string(1, u'a' + (i / 26) % 12) +
                                 u" - a typical window title";
        const TimeValue length = 14;
        writer.Add({t, t + length, PresenceState::kActive, length, caption,
                    u"program" + std::u16string(1, u'a' + i % 20)});
        t += length;
        if (i % 250 == 0) {
            writer.Add({t, t + 300, PresenceState::kAway, 0, caption, u"programa"});
            t += 300;
        }
    }
    writer.Flush();
    const std::size_t size = files.files[Path(u"09_03_27")].size();
    EXPECT_LT(size, 64u * 1024) << size;  // 53676 bytes when written
    EXPECT_EQ(Read(u"09_03_27").spans.size(), 3012u);
}

}  // namespace
}  // namespace vesmar
