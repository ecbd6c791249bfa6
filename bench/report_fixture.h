// The month of daily log files the report benchmarks read: 31 dates of March 2027, each with a
// Caption and a Filename file of 5,000 keys, neighbouring dates sharing four fifths of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/TextConversion.h"
#include "platform/linux/PosixFileSystem.h"
#include "storage/DailyLogFile.h"

namespace vesmar::bench {

inline constexpr int kMonthDays = 31;
inline constexpr int kKeysPerFile = 5000;
inline constexpr int kDayShift = 1000;

// A 40-unit caption whose first units vary as window titles do.
inline std::u16string Caption(int index) {
    std::uint32_t hash = static_cast<std::uint32_t>(index) * 2654435761u;
    std::u16string key;
    for (int i = 0; i < 5; ++i, hash /= 26) key += static_cast<char16_t>(u'a' + hash % 26);
    key += FromUtf8(" " + std::to_string(100000000 + index).substr(1) +
                    " - Document - Some Editor Program");
    key.resize(40, u'.');
    return key;
}

inline std::u16string ProgramName(int index) {
    return FromUtf8("program-" + std::to_string(index) + ".exe");
}

// Writes the 62 files into folder (which must exist), named as the program names them. Another
// machine's month takes a keyOffset: its keys are partly the same as this machine's.
inline void WriteMonth(const std::filesystem::path& folder, int keyOffset = 0) {
    PosixFileSystem files;
    for (int day = 1; day <= kMonthDays; ++day) {
        CUsageTable captions, programs;
        for (int i = 0; i < kKeysPerFile; ++i) {
            const int key = day * kDayShift + i + keyOffset;
            captions.Add(Caption(key), 3 * (i % 400 + 1));
            programs.Add(ProgramName(key), 3 * (i % 300 + 1));
        }
        const std::string date = "27_03_" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        files.ReplaceWholeFile(FromUtf8((folder / (date + "_Caption.log")).string()),
                               SerializeTable(captions));
        files.ReplaceWholeFile(FromUtf8((folder / (date + "_Filename.log")).string()),
                               SerializeTable(programs));
    }
}

}  // namespace vesmar::bench
