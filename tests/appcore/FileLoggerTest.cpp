// The log file of the Windows program: its place beside the settings, its lines, the levels it
// keeps, its bound, and a file that cannot be written.
#include "appcore/FileLogger.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileSystem.h"

namespace vesmar {
namespace {

constexpr char16_t kPath[] = u"C:/Users/ana/AppData/Roaming/vesmar/vesmar.log";

std::string Text(const FakeFileSystem& files) {
    const auto found = files.files.find(kPath);
    if (found == files.files.end()) return {};
    return {reinterpret_cast<const char*>(found->second.data()), found->second.size()};
}

TEST(LogFileBeside, TakesTheSettingsFolder) {
    EXPECT_EQ(LogFileBeside(u"C:/Users/ana/AppData/Roaming/vesmar/vesmar.conf"), kPath);
    EXPECT_EQ(LogFileBeside(u"C:\\Users\\ana\\AppData\\Roaming\\vesmar\\vesmar.conf"),
              u"C:\\Users\\ana\\AppData\\Roaming\\vesmar/vesmar.log");
    EXPECT_EQ(LogFileBeside(u"vesmar.conf"), u"vesmar.log");
}

TEST(FileLogger, WritesStampedWarningsOneLineEachAndInfoOnlyWhenVerbose) {
    FakeFileSystem files;
    FakeClock clock(1804240800);  // 2027-03-05 10:00:00 UTC
    CFileLogger quiet(files, clock, kPath);
    quiet.Info("the desktop is KDE");
    quiet.Warn("Settings line 3: \"x\" is not a number");
    clock.Advance(61);
    quiet.Warn("two\nlines\r\n");
    EXPECT_EQ(Text(files),
              "2027-03-05 10:00:00 Settings line 3: \"x\" is not a number\r\n"
              "2027-03-05 10:01:01 two lines  \r\n");

    FakeFileSystem verboseFiles;
    CFileLogger verbose(verboseFiles, clock, kPath, CFileLogger::kDefaultMaxBytes, true);
    verbose.Info("the desktop is KDE");
    EXPECT_EQ(Text(verboseFiles), "2027-03-05 10:01:01 the desktop is KDE\r\n");
}

TEST(FileLogger, GoesOnAfterWhatTheFileHoldsAndStaysWithinItsBound) {
    FakeFileSystem files;
    FakeClock clock(1804240800);
    const std::string earlier = "2027-03-04 09:00:00 from yesterday\r\n";
    files.files[kPath] = {reinterpret_cast<const std::byte*>(earlier.data()),
                          reinterpret_cast<const std::byte*>(earlier.data() + earlier.size())};
    // Each line is 20 + 8 + 2 = 30 bytes; 36 for yesterday's.
    constexpr std::size_t kMax = 100;
    CFileLogger log(files, clock, kPath, kMax);
    log.Warn("line 01.");
    log.Warn("line 02.");
    EXPECT_EQ(Text(files),
              earlier + "2027-03-05 10:00:00 line 01.\r\n" + "2027-03-05 10:00:00 line 02.\r\n");
    for (int i = 3; i <= 9; ++i) {
        log.Warn("line 0" + std::to_string(i) + ".");
        const std::string text = Text(files);
        EXPECT_LE(text.size(), kMax) << i;
        // Whole lines only, the newest last.
        EXPECT_TRUE(text.starts_with("2027-03-0")) << text;
        EXPECT_TRUE(text.ends_with("line 0" + std::to_string(i) + ".\r\n")) << text;
    }
    EXPECT_EQ(Text(files).find("from yesterday"), std::string::npos);
}

TEST(FileLogger, AFileThatCannotBeWrittenLosesTheLineOnly) {
    FakeFileSystem files;
    FakeClock clock(1804240800);
    CFileLogger log(files, clock, kPath);
    files.writeFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, u""};
    log.Warn("lost");
    files.writeFailure.reset();
    log.Warn("kept");
    EXPECT_EQ(Text(files).find("lost"), std::string::npos);
    EXPECT_NE(Text(files).find("kept"), std::string::npos);
}

}  // namespace
}  // namespace vesmar
