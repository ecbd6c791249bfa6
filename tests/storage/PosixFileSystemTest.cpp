/*
 * Tests PosixFileSystem against the real file system inside a TempFolder: whole-file reads under a
 * size limit, owner-only whole-file replacement, the mapping of open errors to FileCause values,
 * the sweep of leftover save temporaries, and owner-only folder creation. Cases that need a second
 * process fork one. LockHolderProcess keeps an exclusive flock held, so opens meet a sharing
 * violation. A child with a lowered file size limit makes a save fail after its open and reports
 * its messages through a pipe. CDailyLogFiles runs on the same file system to check what the user
 * is told and that the earlier file survives. Most tests end by listing the folder, so a stray
 * temporary would fail them.
 */
#include "platform/linux/PosixFileSystem.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/MessageSink.h"
#include "platform/TextConversion.h"
#include "platform/fake/FakeMessageSink.h"
#include "storage/DailyLogFile.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Copies each char of the view, embedded zero chars included, so std::string("abc\0def", 7)
// becomes seven bytes rather than three.
std::vector<std::byte> Bytes(std::string_view text) {
    std::vector<std::byte> bytes;
    for (char c : text) bytes.push_back(static_cast<std::byte>(c));
    return bytes;
}

// Failure text streamed after expectations: stage and cause as their underlying integers, plus the
// reason converted from UTF-16 to UTF-8, so a failed check shows what the file system answered.
std::string Describe(const FileResult& result) {
    return "stage " + std::to_string(static_cast<int>(result.stage)) + " cause " +
           std::to_string(static_cast<int>(result.cause)) + " " + ToUtf8(result.reason);
}

// Another process that holds an exclusive flock on a file until this object is destroyed.
class LockHolderProcess {
  public:
    // ready carries one byte from the child once its lock attempt is over. m_release stays open in
    // the child until the parent closes its write end, which is how the child learns to let go.
    explicit LockHolderProcess(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0) throw std::runtime_error("pipe");
        // Only the child runs the block below and never returns from it; both sides close the pipe
        // ends they do not use.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(m_release[1]);
            // The child reports 'y' only when both the open and LOCK_EX succeed, and exits with 2
            // if even that report cannot be written.
            const int fd = ::open(path.c_str(), O_RDONLY);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
            char ignored;
            // The child closed its own write end of m_release, so this read returns 0 only when
            // the parent closes m_release[1] in the destructor; until then the flock stays held.
            // _exit then skips the destructors and exit handlers of the child's copy of the test.
            while (::read(m_release[0], &ignored, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        char ok = 'n';
        // Blocks until the child has the lock or has given up. On 'n' or a short read the pid is
        // negated, so holding() turns false while waitpid can still reap the child.
        if (::read(ready[0], &ok, 1) != 1 || ok != 'y') m_pid = -m_pid;
        ::close(ready[0]);
    }
    // Closing the write end gives the child end-of-file, so it exits and its flock goes with it.
    // waitpid waits for that, so once the destructor returns the file can be locked again, as the
    // tests after each holder's scope rely on.
    ~LockHolderProcess() {
        ::close(m_release[1]);
        int status = 0;
        ::waitpid(m_pid < 0 ? -m_pid : m_pid, &status, 0);
    }
    // Copying is deleted: two copies would close the same pipe end and wait for the same child
    // twice.
    LockHolderProcess(const LockHolderProcess&) = delete;
    LockHolderProcess& operator=(const LockHolderProcess&) = delete;

    // True only once the child has reported that it holds the exclusive lock.
    bool holding() const { return m_pid > 0; }

  private:
    // The parent keeps only m_release[1], the write end; -1 until the pipe is made.
    int m_release[2] = {-1, -1};
    pid_t m_pid = -1;
};

// The path decides what ENOENT means: inFolder lies in the existing TempFolder, so it is a missing
// file (kFileNotFound). noFolder's parent "no folder" does not exist, so it is a bad path. EBUSY
// stands for an error listed nowhere else, expected to fall to kGeneric.
TEST(CauseFromOpenError, MapsSystemErrorsToCauseNumbers) {
    TempFolder dir;
    const std::string inFolder = dir.Utf8Path("missing.log");
    const std::string noFolder = dir.Utf8Path("no folder/missing.log");
    const struct {
        int err;
        std::string path;
        FileCause cause;
    } cases[] = {
        {ENOENT, inFolder, FileCause::kFileNotFound},
        {ENOENT, noFolder, FileCause::kBadPath},
        {ENOTDIR, inFolder, FileCause::kBadPath},
        {ENAMETOOLONG, inFolder, FileCause::kBadPath},
        {EINVAL, inFolder, FileCause::kBadPath},
        {EMFILE, inFolder, FileCause::kTooManyOpenFiles},
        {ENFILE, inFolder, FileCause::kTooManyOpenFiles},
        {EACCES, inFolder, FileCause::kAccessDenied},
        {EPERM, inFolder, FileCause::kAccessDenied},
        {EROFS, inFolder, FileCause::kAccessDenied},
        {EWOULDBLOCK, inFolder, FileCause::kSharingViolation},
        {ENOSPC, inFolder, FileCause::kDiskFull},
        {EDQUOT, inFolder, FileCause::kDiskFull},
        {EIO, inFolder, FileCause::kHardIO},
        {EBUSY, inFolder, FileCause::kGeneric},
    };
    for (const auto& c : cases) {
        // Each failure is labelled with the errno and path, since the two ENOENT rows share an
        // errno.
        SCOPED_TRACE(std::to_string(c.err) + " " + c.path);
        EXPECT_EQ(CauseFromOpenError(c.err, c.path), c.cause);
    }
}

TEST(PosixFileSystem, ReadsWholeFiles) {
    TempFolder dir;
    PosixFileSystem files;
    // Sizes: empty, seven bytes with a zero inside, and 70000 bytes.
    for (const std::string& text :
         {std::string(), std::string("abc\0def", 7), std::string(70000, 'x')}) {
        SCOPED_TRACE(text.size());
        WriteBytes(dir.Utf8Path("f"), Bytes(text));
        // content starts with one stray byte, so a pass shows that ReadWholeFile replaces the
        // vector rather than appending to it.
        std::vector<std::byte> content{std::byte{1}};
        // The limit is the exact size, so a file as large as the limit is read. Only a larger one
        // is refused, as {17, 16} below shows.
        const FileResult result = files.ReadWholeFile(dir.Path("f"), content, text.size());
        EXPECT_TRUE(result.ok()) << Describe(result);
        EXPECT_EQ(content, Bytes(text));
    }
}

// A file over the limit is refused from its size alone: a sparse one of 6 GiB costs nothing to
// make, and reading it would take 6 GB of memory.
TEST(PosixFileSystem, RefusesAFileOverTheLimitUnread) {
    TempFolder dir;
    PosixFileSystem files;
    const struct {
        std::uint64_t size;
        std::size_t limit;
    } cases[] = {{17, 16}, {6ull << 30, 64u << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        WriteBytes(dir.Utf8Path("f"), {});
        // truncate extends the empty file without writing data, so the 6 GiB file is sparse and
        // takes no disk.
        ASSERT_EQ(::truncate(dir.Utf8Path("f").c_str(), static_cast<off_t>(c.size)), 0);
        std::vector<std::byte> content{std::byte{1}};
        const FileResult result = files.ReadWholeFile(dir.Path("f"), content, c.limit);
        // The refusal is expected at the kIO stage, not kOpen, with the reason text checked
        // exactly.
        EXPECT_EQ(result.stage, FileResult::Stage::kIO) << Describe(result);
        EXPECT_EQ(result.reason, u"File too large");
        // Even the stray starting byte is gone after a refusal.
        EXPECT_TRUE(content.empty());
    }
}

// Each row gives the expected cause for ReadWholeFile and, separately, for ReplaceWholeFile on the
// same path.
TEST(PosixFileSystem, OpenFailuresGiveTheirCause) {
    TempFolder dir;
    WriteBytes(dir.Utf8Path("file"), Bytes("x"));
    std::filesystem::create_directory(dir.Utf8Path("folder"));
    // A plain read-only open of a FIFO blocks until a writer appears, so the FIFO row would hang
    // the test if it were not refused.
    ASSERT_EQ(::mkfifo(dir.Utf8Path("fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::u16string path;
        FileCause readCause;
        FileCause writeCause;
    } cases[] = {
        {"missing file", dir.Path("missing"), FileCause::kFileNotFound, FileCause::kNone},
        {"missing folder", dir.Path("no/missing"), FileCause::kBadPath, FileCause::kBadPath},
        {"file used as a folder", dir.Path("file/x"), FileCause::kBadPath, FileCause::kBadPath},
        {"name too long", dir.Path(std::string(300, 'n')), FileCause::kBadPath,
         FileCause::kBadPath},
        {"empty path", u"", FileCause::kBadPath, FileCause::kBadPath},
        {"zero unit in the path", dir.Path(std::string("a\0b", 3)), FileCause::kBadPath,
         FileCause::kBadPath},
        {"a folder", dir.Path("folder"), FileCause::kAccessDenied, FileCause::kAccessDenied},
        {"a FIFO, which must not hang", dir.Path("fifo"), FileCause::kAccessDenied,
         FileCause::kGeneric},
    };
    PosixFileSystem files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::byte> content;
        // SIZE_MAX puts no limit on the size, so only the open decides the result.
        const FileResult read = files.ReadWholeFile(c.path, content, SIZE_MAX);
        EXPECT_EQ(read.stage, FileResult::Stage::kOpen) << Describe(read);
        EXPECT_EQ(read.cause, c.readCause);
        EXPECT_TRUE(content.empty());
        if (c.writeCause == FileCause::kNone) continue;  // a missing file is simply created
        const FileResult write = files.ReplaceWholeFile(c.path, Bytes("new"));
        EXPECT_EQ(write.stage, FileResult::Stage::kOpen) << Describe(write);
        EXPECT_EQ(write.cause, c.writeCause);
    }
    // Nothing was created or changed by the failed writes.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fifo", "file", "folder"}));
    // "file" still holds "x", though replacement was aimed at "file/x" beneath it.
    EXPECT_EQ(ReadBytes(dir.Utf8Path("file")), Bytes("x"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Utf8Path("folder")));
}

// Contents shrink from long to short to empty, so each replacement must leave no tail of the
// previous one. After each, day.log is the only name and its mode is 0600.
TEST(PosixFileSystem, ReplacesWholeFilesPrivately) {
    TempFolder dir;
    PosixFileSystem files;
    for (const std::string& text :
         {std::string("a longer first content"), std::string("short"), std::string()}) {
        SCOPED_TRACE(text);
        const FileResult result = files.ReplaceWholeFile(dir.Path("day.log"), Bytes(text));
        ASSERT_TRUE(result.ok()) << Describe(result);
        EXPECT_EQ(ReadBytes(dir.Utf8Path("day.log")), Bytes(text));
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"day.log"}));  // no temporary left
        EXPECT_EQ(std::filesystem::status(dir.Utf8Path("day.log")).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

TEST(PosixFileSystem, FileLockedByAnotherProcessGivesCauseElevenAndStaysUnchanged) {
    TempFolder dir;
    WriteBytes(dir.Utf8Path("day.log"), Bytes("old"));
    PosixFileSystem files;
    FakeMessageSink sink;
    // CDailyLogFiles over the real file system, with a fake sink that collects what it would show.
    CDailyLogFiles logFiles(files, sink);
    {
        // Until this scope's closing brace, every open of day.log meets the other process's
        // exclusive flock.
        LockHolderProcess holder(dir.Utf8Path("day.log"));
        ASSERT_TRUE(holder.holding());
        std::vector<std::byte> content;
        const FileResult read = files.ReadWholeFile(dir.Path("day.log"), content, SIZE_MAX);
        EXPECT_EQ(read.stage, FileResult::Stage::kOpen);
        EXPECT_EQ(read.cause, FileCause::kSharingViolation);

        CUsageTable table;
        table.Add(u"new", 3);
        // Save and Load each add one message. Both end in 11, the cause number the test's name
        // gives for the sharing violation.
        logFiles.Save(table, dir.Path("day.log"));
        logFiles.Load(table, dir.Path("day.log"), LoadMode::kAdd, OpenFailure::kReport);
        EXPECT_EQ(sink.messages, (std::vector<std::u16string>{u"File could not be opened 11\n",
                                                              u"File could not be opened 11\n"}));
        // The refused save left the old content and no temporary beside it.
        EXPECT_EQ(ReadBytes(dir.Utf8Path("day.log")), Bytes("old"));
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"day.log"}));
    }
    // Once the other process lets go, the file is ours again.
    const FileResult write = files.ReplaceWholeFile(dir.Path("day.log"), Bytes("new"));
    EXPECT_TRUE(write.ok()) << Describe(write);
}

// Leftover temporaries of killed saves go at start; only the program's own names, only regular
// files, and never one a running save holds.
TEST(PosixFileSystem, RemovesLeftoverTemporariesNoSaveHolds) {
    // A leftover has a leading dot, a name isLogFile accepts, a dot and exactly six letters or
    // digits. Each name in kept breaks one of these rules or is held.
    TempFolder dir;
    const std::vector<std::string> leftovers = {".27_03_17_Caption.log.Ab3dE9",
                                                ".27_03_17_Filename.log.zZ09aa"};
    const std::vector<std::string> kept = {
        ".27_03_16_Caption.log.Held01",   // held by a save in another process
        "27_03_17_Caption.log",           // the log file itself
        ".27_03_17_Caption.log.Ab3dE",    // five random characters
        ".27_03_17_Caption.log.Ab3dE90",  // seven
        ".27_03_17_Caption.log.Ab-dE9",   // not a letter or digit
        ".27_03_17_Caption.log_Ab3dE9",   // no dot before them
        ".notes.txt.Ab3dE9",              // not a log file's temporary
        "27_03_17_Caption.log.Ab3dE9",    // no leading dot
    };
    // "torn" against "keep" lets the last check confirm that the real log file was not touched.
    for (const auto& name : leftovers) WriteBytes(dir.Utf8Path(name), Bytes("torn"));
    for (const auto& name : kept) WriteBytes(dir.Utf8Path(name), Bytes("keep"));
    // Not regular files, though named like leftovers.
    ASSERT_EQ(::mkdir(dir.Utf8Path(".27_03_15_Caption.log.Folder").c_str(), 0700), 0);
    // A symlink named like a leftover and pointing at the log file must be kept, and its target
    // must not be removed through it.
    ASSERT_EQ(::symlink(dir.Utf8Path("27_03_17_Caption.log").c_str(),
                        dir.Utf8Path(".27_03_15_Filename.log.Link00").c_str()),
              0);

    PosixFileSystem files;
    // The predicate decides which names count as a log file's; ".notes.txt.Ab3dE9" fails it.
    const auto isLogFile = [](std::u16string_view name) {
        return name.ends_with(u"_Caption.log") || name.ends_with(u"_Filename.log");
    };
    {
        // An flock on one temporary, as a save running in another process would hold; the sweep
        // must skip it.
        LockHolderProcess holder(dir.Utf8Path(".27_03_16_Caption.log.Held01"));
        ASSERT_TRUE(holder.holding());
        // The return value is the number removed: the two leftovers only.
        EXPECT_EQ(files.RemoveLeftoverTemporaries(dir.Path(""), isLogFile), 2);
    }
    // Kept names plus the folder and the symlink, sorted to match the order Names() gives.
    std::vector<std::string> expected = kept;
    expected.push_back(".27_03_15_Caption.log.Folder");
    expected.push_back(".27_03_15_Filename.log.Link00");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Names(), expected);
    EXPECT_EQ(ReadBytes(dir.Utf8Path("27_03_17_Caption.log")), Bytes("keep"));

    // Once its holder has let go, the held one is a leftover too; a finished save leaves none.
    EXPECT_EQ(files.RemoveLeftoverTemporaries(dir.Path(""), isLogFile), 1);
    // Once the holder is gone the sweep above removes the held one too. A finished
    // ReplaceWholeFile leaves nothing, so the next sweep removes 0.
    EXPECT_TRUE(files.ReplaceWholeFile(dir.Path("27_03_18_Caption.log"), Bytes("new")).ok());
    EXPECT_EQ(files.RemoveLeftoverTemporaries(dir.Path(""), isLogFile), 0);
    EXPECT_EQ(ReadBytes(dir.Utf8Path("27_03_18_Caption.log")), Bytes("new"));
}

// Shows its messages in another process by writing them, in UTF-8, to a pipe.
class PipeMessageSink : public IMessageSink {
  public:
    // Each message goes to the pipe as UTF-8 with a newline. A short write ends the child with
    // status 3, which fails the parent's exit-status check.
    explicit PipeMessageSink(int fd) : m_fd(fd) {}
    void ShowMessage(std::u16string_view text) override {
        const std::string bytes = ToUtf8(text) + '\n';
        if (::write(m_fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            ::_exit(3);
    }

  private:
    int m_fd;
};

// A save whose write fails after the open: run in a child whose file size limit the content
// passes, so the write stops with EFBIG even for root, as it would on a full disk.
TEST(PosixFileSystem, FailedWriteKeepsThePreviousFileAndSaysSo) {
    TempFolder dir;
    PosixFileSystem files;
    FakeMessageSink unused;
    CUsageTable before;
    before.Add(u"notepad.exe", 9);
    // A normal save with no limit; its bytes become the content that must survive.
    CDailyLogFiles(files, unused).Save(before, dir.Path("day.log"));
    const std::vector<std::byte> previous = ReadBytes(dir.Utf8Path("day.log"));

    int messages[2];
    ASSERT_EQ(::pipe(messages), 0);
    // Forked, so the file size limit and the ignored signal touch only the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(messages[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit both 4096 bytes.
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(4);
        CUsageTable large;
        // 200 names of 41 characters, over 8000 characters of names alone, so the content passes
        // 4096 bytes. The last character differs for each i, so no two names merge.
        for (int i = 0; i < 200; ++i) large.Add(std::u16string(40, u'a') + char16_t(u'0' + i), i);
        PipeMessageSink sink(messages[1]);
        CDailyLogFiles(files, sink).Save(large, dir.Path("day.log"));
        ::_exit(0);
    }
    ::close(messages[1]);
    std::string shown;
    char buffer[256];
    // Reads until end-of-file, which comes only when the child exits, since the parent closed its
    // own write end first.
    for (ssize_t n; (n = ::read(messages[0], buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
    ::close(messages[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 0 shows the child passed setrlimit (else 4) and wrote every message whole (else 3).
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // Exactly one message, naming the path with the system text for EFBIG.
    EXPECT_EQ(shown, "Could not write " + dir.Utf8Path("day.log") + ": File too large\n");
    EXPECT_EQ(ReadBytes(dir.Utf8Path("day.log")), previous);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"day.log"}));
}

TEST(PosixFileSystem, CreatesOwnerOnlyFolders) {
    TempFolder dir;
    PosixFileSystem files;
    // The trailing slash is accepted; a second call on an existing folder reports nothing.
    files.CreateFolder(dir.Path("new/"));
    files.CreateFolder(dir.Path("new/"));             // already there: no harm
    // Its parent is missing, so nothing is made and the return value is not checked.
    files.CreateFolder(dir.Path("missing/parent/"));  // only one level is ever created
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"new"}));
    // Mode 0700.
    EXPECT_EQ(std::filesystem::status(dir.Utf8Path("new")).permissions(),
              std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace vesmar
