// The constants of the daily log file layout (described byte by byte in docs/file-format.md):
// the tag as UTF-16LE units, a u32 record count, then records of u32 length, key units with a
// zero unit, and i64 seconds, all little-endian and back to back.
#pragma once

#include <cstddef>

namespace vesmar::logformat {

inline constexpr std::size_t kUnitBytes = 2;
inline constexpr std::size_t kCountBytes = 4;
inline constexpr std::size_t kLengthBytes = 4;
inline constexpr std::size_t kSecondsBytes = 8;

// The reader compares the header in an area of this many units, so a tag may have at most one
// unit fewer.
inline constexpr std::size_t kHeaderAreaUnits = 100;
inline constexpr std::size_t kMaxTagUnits = kHeaderAreaUnits - 1;

// Bytes of the record of a key of the given length: length field, units, zero unit, seconds.
constexpr std::size_t RecordBytes(std::size_t keyUnits) {
    return kLengthBytes + (keyUnits + 1) * kUnitBytes + kSecondsBytes;
}

// The largest file a day of recording can make. A tick (every 3 s) adds at most one key, so
// the longest local day (25 hours, when the clocks go back) holds at most 30,000 records; the
// longest key is a caption of 511 units, a record of 1,036 bytes. That is 31,080,016 bytes with
// the header; twice as much, rounded up to 64 MiB, still leaves room for a day whose clock was
// set back. A larger file was not written by Vesmar and is refused without being read, so a
// huge or sparse file named like a log cannot take the machine's memory.
inline constexpr std::size_t kLongestDayRecords = 25 * 3600 / 3;
inline constexpr std::size_t kLongestKeyUnits = 511;
inline constexpr std::size_t kMaxDailyFileBytes = 64 * 1024 * 1024;
static_assert(2 * (kHeaderAreaUnits * kUnitBytes + kCountBytes +
                   kLongestDayRecords * RecordBytes(kLongestKeyUnits)) <=
              kMaxDailyFileBytes);

}  // namespace vesmar::logformat
