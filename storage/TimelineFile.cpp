/*
 * Reads and writes the timeline file: a header, then records that each hold a varint body length,
 * the body (a type byte, then fields) and a CRC-32C of length and body stored low byte first.
 * CTimelineEncoder writes one text record for each new non-empty text and span records that give
 * the start as a step from the previous span's end and the offset only when it changes.
 * ParseTimeline undoes this by carrying texts, lastEnd, lastOffset and hasOffset in
 * TimelineContent, so that ParseSpan resolves each record against the ones before it. Parsing
 * stops at the first record that fails a check, leaving validBytes at the end of the last good
 * one. An encoder built from that content then continues the file from exactly there.
 */
#include "storage/TimelineFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "recording/UsageTable.h"

namespace vesmar {
namespace {

using namespace timelineformat;

// Longest span and largest offset a record may state; more is damage, and would overflow.
constexpr std::uint64_t kMaxSpanSeconds = std::uint64_t{1} << 40;
constexpr std::int64_t kMaxOffsetSeconds = 26 * 3600;

// CRC-32C (Castagnoli), reflected, as iSCSI and ext4 use it.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) ? 0x82F63B78u : 0u);
        table[i] = crc;
    }
    return table;
}
// Each entry is the CRC remainder of its index byte after eight shift steps, built at compile time
// so Crc32c does one lookup per byte.
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t Crc32c(std::span<const std::byte> bytes) {
    // Starting from all ones and inverting at the end makes leading zero bytes change the result.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::byte b : bytes)
        crc = kCrcTable[(crc ^ std::to_integer<std::uint32_t>(b)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutByte(std::vector<std::byte>& out, unsigned value) {
    out.push_back(static_cast<std::byte>(value & 0xFFu));
}

// Little-endian base 128: seven bits per byte, low bits first, the high bit set on every byte but
// the last; 300 becomes 0xAC 0x02.
void PutVarint(std::vector<std::byte>& out, std::uint64_t value) {
    while (value >= 0x80) {
        PutByte(out, static_cast<unsigned>(value & 0x7F) | 0x80u);
        value >>= 7;
    }
    PutByte(out, static_cast<unsigned>(value));
}

// Maps small magnitudes of either sign to small numbers so their varints stay short: 0→0, -1→1,
// 1→2, -2→3; value >> 63 is all ones for a negative value.
std::uint64_t ZigZag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

// The inverse: 3 gives 1 ^ -1, which is -2.
std::int64_t UnZigZag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// UTF-8 of the text, a lone surrogate written as the three bytes of its own value (WTF-8), so
// every caption the tables hold comes back unit for unit.
void PutText(std::vector<std::byte>& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        // A high surrogate is joined only with a low one directly after it; U+D83D U+DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other surrogate goes out alone as three
        // bytes.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        if (cp < 0x80) {
            PutByte(out, cp);
        } else if (cp < 0x800) {
            PutByte(out, 0xC0 | (cp >> 6));
            PutByte(out, 0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            PutByte(out, 0xE0 | (cp >> 12));
            PutByte(out, 0x80 | ((cp >> 6) & 0x3F));
            PutByte(out, 0x80 | (cp & 0x3F));
        } else {
            PutByte(out, 0xF0 | (cp >> 18));
            PutByte(out, 0x80 | ((cp >> 12) & 0x3F));
            PutByte(out, 0x80 | ((cp >> 6) & 0x3F));
            PutByte(out, 0x80 | (cp & 0x3F));
        }
    }
}

// Reads what PutText writes; nothing for any other byte sequence (overlong forms, stray
// continuation bytes, values past U+10FFFF).
std::optional<std::u16string> GetText(std::span<const std::byte> in) {
    std::u16string text;
    std::size_t i = 0;
    while (i < in.size()) {
        const unsigned lead = std::to_integer<unsigned>(in[i]);
        std::size_t extra;
        std::uint32_t cp, min;
        if (lead < 0x80) {
            extra = 0, cp = lead, min = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, min = 0x10000;
        } else {
            return std::nullopt;
        }
        // i < in.size() here, so this subtraction cannot wrap.
        if (in.size() - i - 1 < extra) return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned next = std::to_integer<unsigned>(in[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogate values
        // pass, so the lone surrogates PutText writes come back as single units.
        if (cp < min || cp > 0x10FFFF) return std::nullopt;
        if (cp >= 0x10000) {
            text.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return text;
}

// Reads the fields of one record body front to back; any read past the end fails for good.
class BodyReader {
  public:
    explicit BodyReader(std::span<const std::byte> body) : m_body(body) {}

    // Reads at most ten bytes; fails at the end of the body or when the tenth byte still has its
    // continuation bit set.
    std::optional<std::uint64_t> Varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_pos >= m_body.size()) return std::nullopt;
            const unsigned b = std::to_integer<unsigned>(m_body[m_pos++]);
            value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return value;
        }
        return std::nullopt;
    }
    std::optional<std::uint8_t> Byte() {
        if (m_pos >= m_body.size()) return std::nullopt;
        return std::to_integer<std::uint8_t>(m_body[m_pos++]);
    }
    bool AtEnd() const { return m_pos == m_body.size(); }
    std::size_t position() const { return m_pos; }

  private:
    std::span<const std::byte> m_body;
    std::size_t m_pos = 0;
};

// Reads one span body into span against the file's texts and position so far.
bool ParseSpan(BodyReader& body, const TimelineContent& so, StoredSpan& span) {
    const auto delta = body.Varint();
    const auto length = body.Varint();
    const auto stateByte = body.Byte();
    if (!delta || !length || !stateByte || *length > kMaxSpanSeconds) return false;
    const std::int64_t startDelta = UnZigZag(*delta);
    if (startDelta > static_cast<std::int64_t>(kMaxSpanSeconds) ||
        startDelta < -static_cast<std::int64_t>(kMaxSpanSeconds)) {
        return false;
    }
    const std::uint8_t state = *stateByte & ~kOffsetFollows;
    if (state > kLastPresenceState) return false;
    // Without its own offset, a span takes the previous record's offset.
    span.offset = so.lastOffset;
    if (*stateByte & kOffsetFollows) {
        const auto offset = body.Varint();
        if (!offset) return false;
        const std::int64_t value = UnZigZag(*offset);
        if (value > kMaxOffsetSeconds || value < -kMaxOffsetSeconds) return false;
        span.offset = static_cast<std::int32_t>(value);
    } else if (!so.hasOffset) {
        return false;  // the first span of a file states its offset
    }
    const auto seconds = body.Varint();
    const auto caption = body.Varint();
    const auto program = body.Varint();
    if (!seconds || !caption || !program || !body.AtEnd()) return false;
    // Ids may only name texts already read; the encoder writes a text's record before the first
    // span naming it.
    if (*caption >= so.texts.size() || *program >= so.texts.size()) return false;
    // Far from any real time, where one more step could overflow.
    constexpr TimeValue kFarTime = TimeValue{1} << 61;
    // With lastEnd and the step each bounded, and the length at most 2^40, start and end stay far
    // inside the 64-bit range.
    if (so.lastEnd > kFarTime || so.lastEnd < -kFarTime) return false;
    span.start = so.lastEnd + startDelta;
    span.end = span.start + static_cast<TimeValue>(*length);
    span.state = static_cast<PresenceState>(state);
    span.seconds = UnZigZag(*seconds);
    span.caption = static_cast<std::uint32_t>(*caption);  // below kMaxTexts
    span.program = static_cast<std::uint32_t>(*program);
    return true;
}

// The reader's joining rule. It matches the writer's in-memory joining, with the offset also
// required to match.
bool Continues(const StoredSpan& before, const StoredSpan& after) {
    return before.end == after.start && before.state == after.state &&
           before.offset == after.offset && before.caption == after.caption &&
           before.program == after.program;
}

}  // namespace

// Indexing is unchecked; ParseSpan admits only caption and program ids below texts.size().
TimelineSpan TimelineContent::Expand(const StoredSpan& span) const {
    return TimelineSpan{span.start,         span.end,     span.offset,
                        span.state,         span.seconds, texts[span.caption],
                        texts[span.program]};
}

std::vector<TimelineSpan> TimelineContent::ExpandAll() const {
    std::vector<TimelineSpan> all;
    all.reserve(spans.size());
    for (const StoredSpan& span : spans) all.push_back(Expand(span));
    return all;
}

TimelineContent ParseTimeline(std::span<const std::byte> content, TimelineParse what) {
    TimelineContent result;
    // Empty input keeps status kEmpty and validBytes 0.
    if (content.empty()) return result;
    // Compares only the bytes present, so a file cut inside a correct header reads as kTornTail,
    // not kBadHeader.
    const std::size_t headerPart = std::min(content.size(), kHeaderBytes);
    if (std::memcmp(content.data(), kMagic, headerPart) != 0) {
        result.status = TimelineContent::Status::kBadHeader;
        return result;
    }
    // Stays torn unless the loop consumes every byte.
    result.status = TimelineContent::Status::kTornTail;
    if (content.size() < kHeaderBytes) return result;
    std::size_t pos = kHeaderBytes;
    result.validBytes = pos;
    // The latest span as joined so far and how many joined spans the file holds; kept here too
    // when the spans themselves are not, so that both ways stop at the same record.
    std::optional<StoredSpan> last;
    std::size_t spanCount = 0;
    while (pos < content.size()) {
        // A length up to kMaxBodyBytes fits in two varint bytes. Reading at most three means a
        // longer prefix fails at once instead of running into the body.
        BodyReader lengthReader(
            content.subspan(pos, std::min<std::size_t>(3, content.size() - pos)));
        const auto length = lengthReader.Varint();
        if (!length || *length == 0 || *length > kMaxBodyBytes) break;
        const std::size_t bodyStart = pos + lengthReader.position();
        const std::size_t bodyEnd = bodyStart + static_cast<std::size_t>(*length);
        if (content.size() < bodyEnd + kChecksumBytes) break;
        std::uint32_t stored = 0;
        // Assembled from the last byte down, so the first checksum byte is the least significant,
        // as PutRecord writes it.
        for (std::size_t i = kChecksumBytes; i-- > 0;)
            stored = (stored << 8) | std::to_integer<std::uint32_t>(content[bodyEnd + i]);
        // The checksum covers the length prefix as well as the body, so a damaged length is caught
        // too.
        if (stored != Crc32c(content.subspan(pos, bodyEnd - pos))) break;

        const std::span<const std::byte> body = content.subspan(bodyStart, bodyEnd - bodyStart);
        // Safe: a zero length was rejected above.
        const std::uint8_t type = std::to_integer<std::uint8_t>(body[0]);
        if (type == kTextRecord) {
            // A text longer than any caption, or more texts than a day's spans can name, was
            // not written by Vesmar.
            if (result.texts.size() > kMaxTexts) break;
            auto text = GetText(body.subspan(1));
            if (!text || text->size() > kMaxTextUnits) break;
            result.texts.push_back(std::move(*text));
        } else if (type == kSpanRecord) {
            BodyReader reader(body.subspan(1));
            StoredSpan span;
            if (!ParseSpan(reader, result, span)) break;
            // A continuing record only extends the held span; spanCount counts joined spans, so
            // both parse modes stop at the same record.
            if (last && Continues(*last, span)) {
                last->end = span.end;
                last->seconds = WrappingAdd(last->seconds, span.seconds);
            } else {
                if (spanCount == kMaxSpans) break;  // more than a day can hold
                ++spanCount;
                // A span is stored only once the next one begins; the last is pushed after the
                // loop.
                if (last && what == TimelineParse::kSpans) result.spans.push_back(*last);
                last = span;
            }
            // The next record's step is measured from this record's end, which is also the joined
            // span's end.
            result.lastEnd = span.end;
            result.lastOffset = span.offset;
            result.hasOffset = true;
        } else {
            break;
        }
        pos = bodyEnd + kChecksumBytes;
        result.validBytes = pos;
    }
    if (last && what == TimelineParse::kSpans) result.spans.push_back(*last);
    // kOk only when the last good record ends exactly at the end of the content.
    if (pos == content.size()) result.status = TimelineContent::Status::kOk;
    return result;
}

// The header counts as written only when validBytes covers it; new text ids go on from the texts
// already read.
CTimelineEncoder::CTimelineEncoder(const TimelineContent& content)
    : m_bHeaderWritten(content.validBytes >= kHeaderBytes),
      m_nextTextId(content.texts.size()),
      m_lastEnd(content.lastEnd),
      m_lastOffset(content.lastOffset),
      m_bHasOffset(content.hasOffset) {
    // Index 0 is left out: TextId answers 0 for the empty text without a lookup.
    for (std::size_t i = 1; i < content.texts.size(); ++i) m_textIds.emplace(content.texts[i], i);
}

namespace {

void PutRecord(std::vector<std::byte>& out, const std::vector<std::byte>& body) {
    const std::size_t recordStart = out.size();
    PutVarint(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    std::uint32_t crc = Crc32c(std::span<const std::byte>(out).subspan(recordStart));
    // Low byte first; PutByte keeps only the low eight bits of the shifted crc.
    for (int i = 0; i < 4; ++i, crc >>= 8) PutByte(out, crc);
}

}  // namespace

// A new text gets its record in out before the span record that names it, and the next free id.
std::uint64_t CTimelineEncoder::TextId(std::u16string_view text, std::vector<std::byte>& out) {
    if (text.empty()) return 0;
    const auto found = m_textIds.find(std::u16string(text));
    if (found != m_textIds.end()) return found->second;
    std::vector<std::byte> body;
    PutByte(body, kTextRecord);
    PutText(body, text);
    PutRecord(out, body);
    m_textIds.emplace(std::u16string(text), m_nextTextId);
    return m_nextTextId++;
}

void CTimelineEncoder::Encode(const TimelineSpan& span, std::vector<std::byte>& out) {
    if (!m_bHeaderWritten) {
        out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
        m_bHeaderWritten = true;
    }
    const std::uint64_t caption = TextId(span.caption, out);
    const std::uint64_t program = TextId(span.program, out);
    // The offset is stated for the encoder's first span and whenever it changes.
    const bool withOffset = !m_bHasOffset || span.offset != m_lastOffset;
    std::vector<std::byte> body;
    PutByte(body, kSpanRecord);
    // The step may be negative when a span starts before the previous one ended.
    PutVarint(body, ZigZag(span.start - m_lastEnd));
    // A reversed span is stored with length 0, so the reader's end equals its start; m_lastEnd
    // below uses the same max to stay in step with the reader.
    PutVarint(body, static_cast<std::uint64_t>(std::max<TimeValue>(0, span.end - span.start)));
    PutByte(body, static_cast<unsigned>(span.state) | (withOffset ? kOffsetFollows : 0u));
    if (withOffset) PutVarint(body, ZigZag(span.offset));
    PutVarint(body, ZigZag(span.seconds));
    PutVarint(body, caption);
    PutVarint(body, program);
    PutRecord(out, body);
    m_lastEnd = std::max(span.start, span.end);
    m_lastOffset = span.offset;
    m_bHasOffset = true;
}

// Counts days in years that begin in March, so the leap day falls at the end of a year. For t = 0
// and local 1970-01-01 01:00:00: y 1969, era 4, yoe 369, doy 306, doe 135080, days 0, offset 3600.
std::int32_t LocalOffset(TimeValue t, const LocalTime& local) {
    // Days since 1970-01-01 of the local date (the proleptic Gregorian calendar).
    const int y = local.year - (local.month <= 2 ? 1 : 0);
    // Rounds the era toward negative infinity for years before 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // March gives 0 and February 11; (153·m + 2) / 5 is the day within the March-based year on
    // which month m begins.
    const int doy = (153 * (local.month + (local.month > 2 ? -3 : 9)) + 2) / 5 + local.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    const std::int64_t localSeconds =
        days * 86400 + local.hour * 3600 + local.minute * 60 + local.second;
    return static_cast<std::int32_t>(localSeconds - t);
}

}  // namespace vesmar
