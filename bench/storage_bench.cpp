// Daily log files at realistic and at large sizes: serialising and saving a 10,000-key table,
// parsing and loading it, merging 31 daily files of 5,000 keys into one period table, and
// crediting a 10,000-key table. The Merge* variants compare the table's own insertion with
// what a plain std::map insertion costs, to show what the merge spends beyond parsing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageSink.h"
#include "platform/TextConversion.h"
#include "platform/linux/PosixFileSystem.h"
#include "storage/DailyLogFile.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

constexpr std::size_t kKeyUnits = 40;
constexpr int kDays = 31;
constexpr int kKeysPerDay = 5000;
constexpr int kDayShift = 1000;  // day d holds keys d*1000 .. d*1000+4999: neighbours share 4/5

// A 40-unit caption whose first units vary like real window titles do, so that comparisons
// are decided early for most pairs and late for some.
std::u16string Caption(int index) {
    std::uint32_t hash = static_cast<std::uint32_t>(index) * 2654435761u;
    std::u16string key;
    for (int i = 0; i < 5; ++i, hash /= 26) key += static_cast<char16_t>(u'a' + hash % 26);
    const std::string number = " " + std::to_string(100000000 + index).substr(1);
    key += FromUtf8(number + " - Document - Some Editor Program");
    key.resize(kKeyUnits, u'.');
    return key;
}

void FillDay(CUsageTable& table, int day, int keys) {
    for (int i = 0; i < keys; ++i) table.Add(Caption(day * kDayShift + i), 3 * (i % 400 + 1));
}

class NullSink : public IMessageSink {
  public:
    void ShowMessage(std::u16string_view text) override {
        benchmark::DoNotOptimize(text.data());
        std::abort();  // no benchmark should fail
    }
};

std::vector<std::vector<std::byte>> MonthContents() {
    std::vector<std::vector<std::byte>> days;
    for (int day = 0; day < kDays; ++day) {
        CUsageTable table;
        FillDay(table, day, kKeysPerDay);
        days.push_back(SerializeTable(table));
    }
    return days;
}

void BM_SerializeTable(benchmark::State& state) {
    CUsageTable table;
    FillDay(table, 0, 10000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto content = SerializeTable(table);
        bytes = content.size();
        benchmark::DoNotOptimize(content.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SerializeTable)->Unit(benchmark::kMicrosecond);

// Includes the two fsyncs (file and folder) that make the save crash-safe.
void BM_SaveTable(benchmark::State& state) {
    CUsageTable table;
    FillDay(table, 0, 10000);
    testing::TempFolder folder;
    PosixFileSystem fileSystem;
    NullSink sink;
    CDailyLogFiles files(fileSystem, sink);
    const std::u16string path = folder.Path("10_01_05_Caption.log");
    for (auto _ : state) files.Save(table, path);
}
BENCHMARK(BM_SaveTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseTable(benchmark::State& state) {
    CUsageTable source;
    FillDay(source, 0, 10000);
    const auto content = SerializeTable(source);
    for (auto _ : state) {
        CUsageTable table;
        ParseTableInto(content, table);
        benchmark::DoNotOptimize(table.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_ParseTable)->Unit(benchmark::kMicrosecond);

// From the page cache: reading, locking and parsing.
void BM_LoadTable(benchmark::State& state) {
    CUsageTable source;
    FillDay(source, 0, 10000);
    testing::TempFolder folder;
    PosixFileSystem fileSystem;
    NullSink sink;
    CDailyLogFiles files(fileSystem, sink);
    const std::u16string path = folder.Path("10_01_05_Caption.log");
    files.Save(source, path);
    CUsageTable table;
    for (auto _ : state) {
        files.Load(table, path, LoadMode::kReplace, OpenFailure::kReport);
        benchmark::DoNotOptimize(table.size());
    }
}
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMicrosecond);

// A month view: 31 daily files loaded with bAppend into one table.
void BM_MergeMonthFiles(benchmark::State& state) {
    testing::TempFolder folder;
    PosixFileSystem fileSystem;
    NullSink sink;
    CDailyLogFiles files(fileSystem, sink);
    std::vector<std::u16string> paths;
    for (int day = 0; day < kDays; ++day) {
        CUsageTable table;
        FillDay(table, day, kKeysPerDay);
        paths.push_back(folder.Path("day" + std::to_string(day) + ".log"));
        files.Save(table, paths.back());
    }
    std::size_t keys = 0;
    for (auto _ : state) {
        CUsageTable period;
        for (const auto& path : paths)
            files.Load(period, path, LoadMode::kAdd, OpenFailure::kQuiet);
        keys = period.size();
    }
    state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(BM_MergeMonthFiles)->Unit(benchmark::kMillisecond);

// The same merge from memory, without the file system.
void BM_MergeMonthParsed(benchmark::State& state) {
    const auto days = MonthContents();
    for (auto _ : state) {
        CUsageTable period;
        for (const auto& content : days) ParseTableInto(content, period);
        benchmark::DoNotOptimize(period.size());
    }
}
BENCHMARK(BM_MergeMonthParsed)->Unit(benchmark::kMillisecond);

// The floor: the same 31 contents, each parsed into a table of its own, so every insertion
// lands at the end of a map that holds only that day.
void BM_ParseMonthSeparately(benchmark::State& state) {
    const auto days = MonthContents();
    for (auto _ : state) {
        for (const auto& content : days) {
            CUsageTable day;
            ParseTableInto(content, day);
            benchmark::DoNotOptimize(day.size());
        }
    }
}
BENCHMARK(BM_ParseMonthSeparately)->Unit(benchmark::kMillisecond);

// The map work alone, on the table's container with the keys already decoded, in three ways:
// a plain insertion per record; the exact-position hint CUsageTable::Add uses (lower_bound,
// then emplace_hint); and a hint at the end, which fits records arriving in key order into an
// empty table, falling back to the exact position otherwise.
enum class Insertion { kPlain, kLowerBoundHint, kEndHint };

using Records = std::vector<std::pair<std::u16string, std::int64_t>>;

void Insert(CUsageTable::Entries& entries, const std::u16string& key, std::int64_t seconds,
            Insertion insertion) {
    if (insertion == Insertion::kPlain) {
        entries[key] += seconds;
        return;
    }
    if (insertion == Insertion::kEndHint &&
        (entries.empty() || std::prev(entries.end())->first < key)) {
        entries.emplace_hint(entries.end(), key, seconds);
        return;
    }
    auto it = entries.lower_bound(key);
    if (it != entries.end() && it->first == key)
        it->second += seconds;
    else
        entries.emplace_hint(it, key, seconds);
}

void MapOnly(benchmark::State& state, int days, int keysPerDay) {
    const auto insertion = static_cast<Insertion>(state.range(0));
    std::vector<Records> contents(static_cast<std::size_t>(days));
    for (int day = 0; day < days; ++day) {
        CUsageTable table;
        FillDay(table, day, keysPerDay);
        contents[day].assign(table.entries().begin(), table.entries().end());
    }
    for (auto _ : state) {
        CUsageTable::Entries entries;
        for (const auto& records : contents)
            for (const auto& [key, seconds] : records) Insert(entries, key, seconds, insertion);
        benchmark::DoNotOptimize(entries.size());
    }
}

void BM_DayMapOnly(benchmark::State& state) { MapOnly(state, 1, 10000); }
BENCHMARK(BM_DayMapOnly)
    ->Arg(static_cast<int>(Insertion::kPlain))
    ->Arg(static_cast<int>(Insertion::kLowerBoundHint))
    ->Arg(static_cast<int>(Insertion::kEndHint))
    ->Unit(benchmark::kMicrosecond);

void BM_MonthMapOnly(benchmark::State& state) { MapOnly(state, kDays, kKeysPerDay); }
BENCHMARK(BM_MonthMapOnly)
    ->Arg(static_cast<int>(Insertion::kPlain))
    ->Arg(static_cast<int>(Insertion::kLowerBoundHint))
    ->Arg(static_cast<int>(Insertion::kEndHint))
    ->Unit(benchmark::kMillisecond);

// The sampler's case: a credit to a key the table already holds.
void BM_AddExistingKey(benchmark::State& state) {
    CUsageTable table;
    FillDay(table, 0, 10000);
    std::vector<std::u16string> keys;
    for (int i = 0; i < 10000; i += 7) keys.push_back(Caption(i));
    std::size_t i = 0;
    for (auto _ : state) {
        table.Add(keys[i], 3);
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(BM_AddExistingKey);

// A credit to a new key, inserted into a table of 10,000 keys (1,000 new keys per round).
void BM_AddNewKey(benchmark::State& state) {
    std::vector<std::u16string> keys;
    for (int i = 0; i < 1000; ++i) keys.push_back(Caption(20000 + i));
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<CUsageTable>();
        FillDay(*table, 0, 10000);
        state.ResumeTiming();
        for (const auto& key : keys) table->Add(key, 3);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_AddNewKey)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesmar
