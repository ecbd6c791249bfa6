/*
 * Tests how ProcProcessInfo::ExecutableBaseName names a process: this test program itself, process
 * ids that no process holds, and renamed copies of sleep spawned from a temporary folder, kept or
 * removed while they run. The last test drives CActivitySampler over a FakeWindowSystem whose
 * focused window belongs to this program, and checks that many samples leave no descriptor open.
 * RunningCopy owns one spawned copy: it starts it in the constructor and kills and reaps it in the
 * destructor, so each loop pass ends its own process before the next starts.
 */
#include "platform/linux/ProcProcessInfo.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TextConversion.h"
#include "platform/fake/FakeWindowSystem.h"
#include "recording/ActivitySampler.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace vesmar {
namespace {

namespace fs = std::filesystem;

// The count includes ".", ".." and the descriptor opendir holds while reading. These are the same
// on every call, so only a difference between two counts means anything.
int CountOpenDescriptors() {
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (dir && ::readdir(dir)) ++count;
    if (dir) ::closedir(dir);
    return count;
}

// A copy of sleep under a chosen name, running until the test ends.
class RunningCopy {
  public:
    RunningCopy(const fs::path& folder, const std::string& fileName) : m_path(folder / fileName) {
        // copy_file throws if m_path exists, so each case needs a name no earlier copy still
        // holds.
        fs::copy_file("/bin/sleep", m_path);
        fs::permissions(m_path, fs::perms::owner_all);
        const std::string path = m_path.string();
        // argv[0] is the copy's own path. "60" keeps sleep running far longer than any case needs.
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
        // posix_spawn returns once the child runs the new image.
        if (::posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) m_pid = 0;
    }
    // Kill and reap before removing the file, so no zombie or running copy outlives the case. The
    // error_code overload of remove keeps a file that RemoveFile already deleted from throwing
    // here.
    ~RunningCopy() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    // Copies are deleted because each destructor would kill and wait on the same pid.
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    pid_t pid() const { return m_pid; }
    // This overload throws on failure, so a case that cannot remove its file stops instead of
    // passing unremoved.
    void RemoveFile() { fs::remove(m_path); }

  private:
    fs::path m_path;
    // Stays 0 when posix_spawn fails, which the destructor and the tests' ASSERT_GT both check.
    pid_t m_pid = 0;
};

class ProcProcessInfoTest : public ::testing::Test {
  protected:
    ProcProcessInfo processes;
    vesmar::testing::TempFolder temp;
    const fs::path folder{temp.path()};
};

TEST_F(ProcProcessInfoTest, NamesItsOwnProcess) {
    EXPECT_EQ(processes.ExecutableBaseName(static_cast<ProcessId>(::getpid())),
              FromUtf8(program_invocation_short_name));
}

TEST_F(ProcProcessInfoTest, ProcessThatDoesNotExistHasNoName) {
    // The child exits at once and is reaped, so its pid is known to be free when it is looked up.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);

    long pidMax = 0;
    // Linux hands out pids below pid_max, so pid_max itself never names a process.
    std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
    ASSERT_GT(pidMax, 0);

    const ProcessId cases[] = {0, static_cast<ProcessId>(ended), static_cast<ProcessId>(pidMax),
                               0xFFFFFFFFu};
    for (ProcessId pid : cases) {
        SCOPED_TRACE(pid);
        EXPECT_EQ(processes.ExecutableBaseName(pid), u"");
    }
}

// The name comes from the file the process runs, also after that file was removed (as an
// upgrade replaces a binary), when the kernel marks it " (deleted)".
TEST_F(ProcProcessInfoTest, NamesAProcessByTheFileItRuns) {
    // Each case gives the file name on disk, whether to delete it while the copy runs, and the
    // name expected back. A byte 0xFF that is not UTF-8 is expected as U+FFFD. A name that itself
    // ends in " (deleted)" is expected whole, both kept and removed.
    const struct {
        std::string fileName;
        bool removed;
        std::u16string name;
    } cases[] = {
        {"napper", false, u"napper"},
        {"napper", true, u"napper"},
        {"\xEC\x9E\xA0", false, u"\uC7A0"},
        {"bad\xFFname", false, u"bad\uFFFDname"},
        {"really (deleted)", false, u"really (deleted)"},
        {"really (deleted)", true, u"really (deleted)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName + (c.removed ? ", removed" : ""));
        RunningCopy copy(folder, c.fileName);
        ASSERT_GT(copy.pid(), 0);
        if (c.removed) copy.RemoveFile();
        EXPECT_EQ(processes.ExecutableBaseName(static_cast<ProcessId>(copy.pid())), c.name);
    }
}

TEST_F(ProcProcessInfoTest, ThousandTicksLeaveNoDescriptorOpen) {
    FakeWindowSystem desktop;
    desktop.windows[1] = {.owner = 0, .pid = static_cast<ProcessId>(::getpid()), .caption = u"x"};
    desktop.foreground = 1;
    CActivitySampler sampler(desktop, processes);
    CUsageTable captions, filenames;

    // Taken after the fake desktop, sampler and tables exist, so only descriptors opened by Sample
    // change it.
    const int before = CountOpenDescriptors();
    for (int i = 0; i < 1000; ++i) sampler.Sample(captions, filenames, 3000);
    EXPECT_EQ(CountOpenDescriptors(), before);
    EXPECT_EQ(filenames.entries(),
              (CUsageTable::Entries{{FromUtf8(program_invocation_short_name), 3000}}));
}

}  // namespace
}  // namespace vesmar
