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

}  // namespace vesmar::logformat
