// The held-ticks file: what goes in comes back unit for unit, a damaged file gives nothing, and
// the file is written only when what is held changed.
#include "storage/HeldTicksFile.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeFileSystem.h"

namespace vesmar {
namespace {

const std::u16string kDir = u"/logs/";
const std::u16string kPath = u"/logs/Held.log";

std::vector<HeldRun> SomeRuns() {
    return {
        {1238148000, 1238148030, 30, WindowKeys{u"Inbox \u2014 mail", u"mail"}},
        // A lone surrogate and an empty program, as a window may give them.
        {1238148030, 1238148036, 6, WindowKeys{std::u16string(1, u'\xD800') + u"x", u""}},
        {1238148036, 1238148039, 3, std::nullopt},
    };
}

TEST(HeldTicksFileTest, RunsComeBackAsWritten) {
    for (const std::vector<HeldRun>& runs : {std::vector<HeldRun>{}, SomeRuns()}) {
        const std::vector<std::byte> bytes = EncodeHeldRuns(runs);
        EXPECT_EQ(DecodeHeldRuns(bytes), runs);
    }
}

TEST(HeldTicksFileTest, TheLayoutIsTheDocumentedOne) {
    const std::vector<HeldRun> runs = {
        {0x0102030405060708, 0x0102030405060709, 1, WindowKeys{u"A", u"bc"}}};
    const std::vector<unsigned char> expected = {
        'V', 'e', 's', 'm', 'a', 'r', 'H', 'T', 1,  // magic, version
        1,   0,   0,   0,                           // one run
        8,   7,   6,   5,   4,   3,   2,   1,   9, 7,   6, 5,
        4,   3,   2,   1,   1,   0,   0,   0,   0, 0,   0, 0,  // start, end, s
        1,   1,   0,   'A', 0,   2,   0,   'b', 0, 'c', 0,     // a window: "A", "bc"
    };
    const std::vector<std::byte> bytes = EncodeHeldRuns(runs);
    ASSERT_EQ(bytes.size(), expected.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(std::to_integer<unsigned char>(bytes[i]), expected[i]) << "byte " << i;
}

TEST(HeldTicksFileTest, DamagedFilesGiveNothing) {
    const std::vector<std::byte> good = EncodeHeldRuns(SomeRuns());
    auto changed = [&](std::size_t at, std::byte value) {
        std::vector<std::byte> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    std::vector<std::byte> longer = good;
    longer.push_back(std::byte{0});
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"cut short", std::vector<std::byte>(good.begin(), good.end() - 1)},
        {"only the header", std::vector<std::byte>(good.begin(), good.begin() + 9)},
        {"bytes after the last run", longer},
        {"another magic", changed(0, std::byte{'X'})},
        {"another version", changed(8, std::byte{2})},
        {"more runs than there are", changed(9, std::byte{4})},
        {"a window flag of 2", changed(13 + 24, std::byte{2})},
        {"an end before the start", changed(13 + 8, std::byte{0})},
    };
    for (const Case& c : cases) EXPECT_FALSE(DecodeHeldRuns(c.bytes).has_value()) << c.name;
}

TEST(HeldTicksFileTest, WritesOnlyWhenTheHeldRunsChange) {
    FakeFileSystem files;
    CHeldTicksFile file(files, kDir);
    EXPECT_TRUE(file.Read().empty());
    EXPECT_TRUE(file.Write({}).ok());  // no file and nothing held: nothing to write
    EXPECT_EQ(files.files.count(kPath), 0u);

    const std::vector<HeldRun> runs = SomeRuns();
    EXPECT_TRUE(file.Write(runs).ok());
    ASSERT_EQ(files.files.count(kPath), 1u);
    files.files[kPath].push_back(std::byte{0});  // had it been written again, this would go
    EXPECT_TRUE(file.Write(runs).ok());
    EXPECT_EQ(files.files[kPath].size(), EncodeHeldRuns(runs).size() + 1);
    files.files[kPath].pop_back();

    // The next run reads them, and empties the file once they are decided.
    CHeldTicksFile next(files, kDir);
    EXPECT_EQ(next.Read(), runs);
    EXPECT_TRUE(next.Write({}).ok());
    EXPECT_EQ(files.files[kPath], EncodeHeldRuns({}));
}

TEST(HeldTicksFileTest, ADamagedFileIsReplacedAtTheFirstWrite) {
    FakeFileSystem files;
    files.files[kPath] = {std::byte{'x'}};
    CHeldTicksFile file(files, kDir);
    EXPECT_TRUE(file.Read().empty());
    EXPECT_TRUE(file.Write({}).ok());
    EXPECT_EQ(files.files[kPath], EncodeHeldRuns({}));
}

}  // namespace
}  // namespace vesmar
