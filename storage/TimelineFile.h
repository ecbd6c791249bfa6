// The timeline file: a third daily file, yy_mm_dd_Timeline.log, holding the day's spans (start,
// end, state, credited seconds, caption and program) as an append-only list of checksummed
// records. Described byte by byte in docs/file-format.md. Texts are written once per file and
// named by number after; numbers are varints, so a span takes about fifteen bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Clock.h"
#include "recording/AwayDecision.h"

namespace vesmar {

inline constexpr std::u16string_view kTimelineKind = u"Timeline";

namespace timelineformat {
// "VesmarTL" then the version byte.
inline constexpr std::byte kMagic[] = {std::byte{'V'}, std::byte{'e'}, std::byte{'s'},
                                       std::byte{'m'}, std::byte{'a'}, std::byte{'r'},
                                       std::byte{'T'}, std::byte{'L'}, std::byte{1}};
inline constexpr std::size_t kHeaderBytes = sizeof kMagic;
inline constexpr std::uint8_t kTextRecord = 1;
inline constexpr std::uint8_t kSpanRecord = 2;
// The span record's state byte carries this bit when a local offset follows.
inline constexpr std::uint8_t kOffsetFollows = 0x80;
// No body is longer: a caption of 511 UTF-16 units takes at most 1533 bytes.
inline constexpr std::size_t kMaxBodyBytes = 4096;
inline constexpr std::size_t kChecksumBytes = 4;
// The largest timeline a day can make: even a tick (every 3 s, 30,000 in the longest day) that
// each time changes state and brings a new caption of 511 units adds under 1,600 bytes, 48 MB in
// all. A larger file was not written by Vesmar and is neither read nor appended to.
inline constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;
// The longest text a file holds: a caption is cut to 511 UTF-16 units, a program name is shorter.
inline constexpr std::size_t kMaxTextUnits = 511;
// The most spans a day can hold at one a second (a day of 25 hours); the most texts those spans
// can name. A file with more is damage: the reader stops there.
inline constexpr std::size_t kMaxSpans = 25 * 3600;
inline constexpr std::size_t kMaxTexts = 2 * kMaxSpans;
}  // namespace timelineformat

struct TimelineSpan {
    TimeValue start = 0;      // UTC seconds
    TimeValue end = 0;        // UTC seconds, exclusive
    std::int32_t offset = 0;  // local time minus UTC at start, in seconds
    PresenceState state = PresenceState::kActive;
    std::int64_t seconds = 0;  // credited to caption and program in the date's totals
    std::u16string caption;
    std::u16string program;

    bool operator==(const TimelineSpan&) const = default;
};

// A span as the reader keeps it: caption and program by their number in the file's texts, so a
// text is held once however many spans name it.
struct StoredSpan {
    TimeValue start = 0;
    TimeValue end = 0;
    std::int32_t offset = 0;
    PresenceState state = PresenceState::kActive;
    std::int64_t seconds = 0;
    std::uint32_t caption = 0;  // index into TimelineContent::texts
    std::uint32_t program = 0;

    bool operator==(const StoredSpan&) const = default;
};

struct TimelineContent {
    enum class Status {
        kOk,         // every byte read
        kEmpty,      // no bytes at all (a date without a timeline reads as this too)
        kBadHeader,  // not a timeline file: nothing read
        kTornTail,   // the records up to validBytes read; what follows is cut short or damaged
    };
    Status status = Status::kEmpty;
    // The spans in file order; records that continue each other (same state, caption, program
    // and offset, the one starting where the other ends) come back as one span.
    std::vector<StoredSpan> spans;
    // Bytes up to the end of the last whole record: where the next append belongs.
    std::size_t validBytes = 0;
    // What a writer continuing the file needs: the texts by number (index 0 is the empty text),
    // the last span's end and offset.
    std::vector<std::u16string> texts{std::u16string()};
    TimeValue lastEnd = 0;
    std::int32_t lastOffset = 0;
    bool hasOffset = false;

    // The span with its texts spelled out.
    TimelineSpan Expand(const StoredSpan& span) const;
    std::vector<TimelineSpan> ExpandAll() const;
};

enum class TimelineParse {
    kSpans,         // everything
    kContinuation,  // only what a writer going on with the file needs: spans are counted, not kept
};

// Reads the file's records; memory grows with the file's size, never with spans times texts.
TimelineContent ParseTimeline(std::span<const std::byte> content,
                              TimelineParse what = TimelineParse::kSpans);

// Encodes records for one file, going on from what it already holds.
class CTimelineEncoder {
  public:
    // A new file: the first bytes out are the header.
    CTimelineEncoder() = default;
    // A file whose valid part read as content.
    explicit CTimelineEncoder(const TimelineContent& content);

    // Appends the span's records to out: a text record for a caption or program the file does
    // not hold yet, then the span record.
    void Encode(const TimelineSpan& span, std::vector<std::byte>& out);

  private:
    std::uint64_t TextId(std::u16string_view text, std::vector<std::byte>& out);

    bool m_bHeaderWritten = false;
    std::unordered_map<std::u16string, std::uint64_t> m_textIds;
    std::uint64_t m_nextTextId = 1;
    TimeValue m_lastEnd = 0;
    std::int32_t m_lastOffset = 0;
    bool m_bHasOffset = false;
};

// Local time minus UTC at t, in seconds, from t's local calendar fields.
std::int32_t LocalOffset(TimeValue t, const LocalTime& local);

}  // namespace vesmar
