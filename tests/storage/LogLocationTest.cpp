/*
 * Checks where log files go and how they are named. ResolveLogDir builds <documents>/Vesmar/Log/
 * when a documents folder is known, else Log/ in the executable's folder, creating each folder
 * through the file system it is given. FindLogDir must yield the same path without creating
 * anything. CLogLocation::MakeLogPath joins that folder with a YY_MM_DD_<kind>.log name from the
 * local date, or with an empty date part outside the convertible range. IsLogFileName is checked
 * against that name shape and near misses.
 */
#include "storage/LogLocation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextConversion.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeUserFolders.h"

namespace vesmar {
namespace {

TEST(ResolveLogDir, PrefersDocumentsElseTheExecutableFolder) {
    struct Case {
        const char* name;
        std::optional<std::u16string> documents;
        std::u16string executableFolder;
        std::u16string expected;
        std::vector<std::u16string> created;
    };
    // Folders are created from the documents folder down, the documents folder named without its
    // trailing slash and the rest with one, and the root itself is not created. Without documents,
    // only Log under the executable's folder is created, with any missing slash added; an empty
    // executable folder gives the relative "Log/".
    const Case cases[] = {
        {"documents found",
         u"/home/ann/Documents",
         u"/opt/vesmar/",
         u"/home/ann/Documents/Vesmar/Log/",
         {u"/home/ann/Documents", u"/home/ann/Documents/Vesmar/",
          u"/home/ann/Documents/Vesmar/Log/"}},
        {"documents with a trailing slash",
         u"/home/ann/Documents/",
         u"/opt/vesmar/",
         u"/home/ann/Documents/Vesmar/Log/",
         {u"/home/ann/Documents", u"/home/ann/Documents/Vesmar/",
          u"/home/ann/Documents/Vesmar/Log/"}},
        {"documents is the root",
         u"/",
         u"/opt/vesmar/",
         u"/Vesmar/Log/",
         {u"/Vesmar/", u"/Vesmar/Log/"}},
        {"no documents folder",
         std::nullopt,
         u"/opt/vesmar/",
         u"/opt/vesmar/Log/",
         {u"/opt/vesmar/Log/"}},
        {"executable folder without its slash",
         std::nullopt,
         u"/opt/vesmar",
         u"/opt/vesmar/Log/",
         {u"/opt/vesmar/Log/"}},
        {"executable folder unknown", std::nullopt, u"", u"Log/", {u"Log/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUserFolders folders;
        folders.documents = c.documents;
        folders.executableFolder = c.executableFolder;
        // FindLogDir only looks the path up, and ResolveLogDir must return the same path.
        EXPECT_EQ(FindLogDir(folders), c.expected);
        FakeFileSystem files;
        EXPECT_EQ(ResolveLogDir(folders, files), c.expected);
        EXPECT_EQ(files.createdFolders, c.created);
    }
}

TEST(MakeLogPath, NamesTheLocalDateThenTheKind) {
    struct Case {
        const char* tz;
        TimeValue t;
        std::u16string_view kind;
        std::u16string name;
    };
    // EST5 is five hours behind UTC, so 1262754000 (05:00 UTC on the 6th) is local midnight and
    // starts the next day's file. Years print as two digits, so 1999 and 2099 both give 99. The
    // range check uses UTC: 0 in EST5 still names local 1969-12-31, and -1 gives an empty date
    // even where local time is already 1970. The last convertible time is named; one second later
    // is not.
    const Case cases[] = {
        {"UTC", 1262692800, kCaptionKind, u"10_01_05_Caption.log"},    // 2010-01-05 12:00
        {"UTC", 1262692800, kFilenameKind, u"10_01_05_Filename.log"},  //
        {"UTC", 1262649600, kCaptionKind, u"10_01_05_Caption.log"},    // 00:00:00 that day
        {"UTC", 1262735999, kCaptionKind, u"10_01_05_Caption.log"},    // 23:59:59 that day
        {"EST5", 1262753999, kCaptionKind, u"10_01_05_Caption.log"},   // local 23:59:59
        {"EST5", 1262754000, kCaptionKind, u"10_01_06_Caption.log"},   // local midnight
        {"EST5", 1262754001, kCaptionKind, u"10_01_06_Caption.log"},   // one second after
        {"UTC", 951825600, kCaptionKind, u"00_02_29_Caption.log"},     // 2000
        {"UTC", 946641600, kCaptionKind, u"99_12_31_Caption.log"},     // 1999
        {"UTC", 4086849600, kCaptionKind, u"99_07_04_Caption.log"},    // 2099
        {"EST5", 0, kCaptionKind, u"69_12_31_Caption.log"},  // the range is in UTC, not local
        {"UTC", -1, kCaptionKind, u"_Caption.log"},          // before 1970
        {"JST-9", -1, kFilenameKind, u"_Filename.log"},
        {"UTC", kLastConvertibleTime, kCaptionKind, u"00_12_31_Caption.log"},  // 3000-12-31
        {"UTC", kLastConvertibleTime + 1, kCaptionKind, u"_Caption.log"},
    };
    FakeClock clock;
    const CLogLocation location(u"/home/ann/Documents/Vesmar/Log/", clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.t));
        // ScopedTimeZone sets the time zone for this case only, since the name uses the local
        // date.
        ScopedTimeZone zone(c.tz);
        EXPECT_EQ(location.MakeLogPath(c.kind, c.t), u"/home/ann/Documents/Vesmar/Log/" + c.name);
    }
}

TEST(MakeLogPath, TakesACalendarDate) {
    FakeClock clock;
    const CLogLocation location(u"Log/", clock);
    // A LocalTime of {2009, 3, 27} skips the time conversion and gives 09_03_27; no date at all
    // gives the empty date part.
    EXPECT_EQ(location.MakeLogPath(kFilenameKind, LocalTime{2009, 3, 27}),
              u"Log/09_03_27_Filename.log");
    EXPECT_EQ(location.MakeLogPath(kCaptionKind, std::nullopt), u"Log/_Caption.log");
}

TEST(IsLogFileName, AcceptsOnlyTheDailyFilesNames) {
    const std::pair<std::u16string_view, bool> cases[] = {
        {u"27_03_17_Caption.log", true},
        {u"00_12_31_Filename.log", true},
        {u"27_03_17_caption.log", false},
        {u"27_3_17_Caption.log", false},
        {u"27-03-17_Caption.log", false},
        {u"27_03_17_Caption.log.x", false},
        {u"27_03_17_Other.log", false},
        {u"x27_03_17_Caption.log", false},
        {u"27_03_17_Caption.lo", false},
        {u"27_03_17_", false},
        {u"", false},
    };
    // Accepted names have three two-digit fields, each followed by an underscore, then Caption or
    // Filename in exact case, with .log ending the name. Single-digit fields, hyphens, a prefix, a
    // suffix, other kinds and a cut-off name are refused.
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(IsLogFileName(name), expected) << std::string(name.begin(), name.end());
    }
}

}  // namespace
}  // namespace vesmar
