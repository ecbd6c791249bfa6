// The timeline file's bytes, and what its reader makes of every cut and every kind of damage.
#include "storage/TimelineFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesmar {
namespace {

// Same instant the reader returns for the example's spans; traced by the LocalOffset cases, local
// 11:00 with an offset of 3600 puts it at 10:00 UTC.
constexpr TimeValue k27March10Utc = 1238148000;  // 2009-03-27 11:00 in Berlin

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (const int v : values) out.push_back(static_cast<std::byte>(v));
    return out;
}

// Takes the fields in a different order from TimelineSpan's, with the local offset last and
// defaulting to 3600 seconds, so most tests can leave it out.
TimelineSpan Span(TimeValue start, TimeValue end, PresenceState state, std::int64_t seconds,
                  std::u16string caption, std::u16string program, std::int32_t offset = 3600) {
    return TimelineSpan{start, end, offset, state, seconds, std::move(caption), std::move(program)};
}

// The example of docs/file-format.md: nine active seconds in the mail program's inbox, then
// two minutes away from it.
const std::vector<std::byte> kExample = Bytes({
    0x56, 0x65, 0x73, 0x6D, 0x61, 0x72, 0x54, 0x4C, 0x01,              // "VesmarTL", version 1
    0x06, 0x01, 0x49, 0x6E, 0x62, 0x6F, 0x78, 0xA7, 0xA3, 0xA7, 0x50,  // text 1 "Inbox"
    0x05, 0x01, 0x6D, 0x61, 0x69, 0x6C, 0x41, 0x37, 0x91, 0xBF,        // text 2 "mail"
    0x0D, 0x02, 0xC0, 0x8E, 0xE5, 0x9C, 0x09, 0x09, 0x80, 0xA0, 0x38, 0x12,
    0x01, 0x02, 0x40, 0xCC, 0x48, 0x63,                                      // active span
    0x07, 0x02, 0x00, 0x78, 0x01, 0x00, 0x01, 0x02, 0x9D, 0x19, 0x17, 0xEF,  // away span
});

// The second span begins where the first ends, with the same caption and program, but its state
// differs, so the pair stays two spans; the away span counts 0 seconds.
std::vector<TimelineSpan> ExampleSpans() {
    return {
        Span(k27March10Utc, k27March10Utc + 9, PresenceState::kActive, 9, u"Inbox", u"mail"),
        Span(k27March10Utc + 9, k27March10Utc + 129, PresenceState::kAway, 0, u"Inbox", u"mail")};
}

// Checks both directions: a fresh encoder must produce exactly kExample for the two spans, and
// reading kExample back must report kOk, count every byte as valid and expand to the same spans.
TEST(TimelineFileTest, EncodesTheDocumentedExampleByteForByte) {
    CTimelineEncoder encoder;
    std::vector<std::byte> out;
    for (const TimelineSpan& span : ExampleSpans()) encoder.Encode(span, out);
    EXPECT_EQ(out, kExample);

    const TimelineContent read = ParseTimeline(kExample);
    EXPECT_EQ(read.status, TimelineContent::Status::kOk);
    EXPECT_EQ(read.validBytes, kExample.size());
    EXPECT_EQ(read.ExpandAll(), ExampleSpans());
}

TEST(TimelineFileTest, EveryTextComesBackUnitForUnit) {
    // Besides ordinary and supplementary characters, the list holds a lone high surrogate, a lone
    // low surrogate between letters and 511 units of 0xFFFF, so the unit-by-unit comparison covers
    // ill-formed UTF-16 as well.
    const std::u16string texts[] = {u"plain",
                                    u"Grüße – 日本語",
                                    u"emoji \U0001F600 pair",
                                    std::u16string(1, u'\xD800'),
                                    std::u16string{u'a', u'\xDC00', u'b'},
                                    std::u16string(511, u'\xFFFF')};
    CTimelineEncoder encoder;
    std::vector<std::byte> out;
    std::vector<TimelineSpan> spans;
    TimeValue t = k27March10Utc;
    for (const std::u16string& text : texts) {
        spans.push_back(Span(t, t + 3, PresenceState::kActive, 3, text, u"prog"));
        t += 5;  // a gap between spans keeps them apart
    }
    for (const TimelineSpan& span : spans) encoder.Encode(span, out);
    EXPECT_EQ(ParseTimeline(out).ExpandAll(), spans);
}

TEST(TimelineFileTest, RecordsThatContinueEachOtherReadAsOneSpan) {
    CTimelineEncoder encoder;
    std::vector<std::byte> out;
    encoder.Encode(Span(100, 160, PresenceState::kActive, 60, u"Doc", u"writer"), out);
    encoder.Encode(Span(160, 220, PresenceState::kActive, 57, u"Doc", u"writer"), out);
    // A change of local offset starts a new span even without a change of window.
    encoder.Encode(Span(220, 230, PresenceState::kActive, 10, u"Doc", u"writer", 7200), out);
    const TimelineContent read = ParseTimeline(out);
    ASSERT_EQ(read.ExpandAll().size(), 2u);
    // A joined span keeps the first start and the last end and adds the counted seconds: 100 to
    // 160 and 160 to 220 give 100 to 220 with 60 + 57 = 117.
    EXPECT_EQ(read.ExpandAll()[0], Span(100, 220, PresenceState::kActive, 117, u"Doc", u"writer"));
    EXPECT_EQ(read.ExpandAll()[1].offset, 7200);
}

TEST(TimelineFileTest, ATornTailLosesOnlyTheRecordItCuts) {
    // Spans that never join, each record's end noted, so every cut has one right answer.
    CTimelineEncoder encoder;
    std::vector<std::byte> file;
    std::vector<std::size_t> spanEnds;
    std::vector<TimelineSpan> spans;
    const PresenceState states[] = {PresenceState::kActive, PresenceState::kAway,
                                    PresenceState::kLocked, PresenceState::kAsleep};
    // Starts step by 10 and spans last 5, so a 5-second gap follows each; states cycle through all
    // four, only active spans count their 5 seconds, and only active and away spans get a caption,
    // lettered by index so no two match.
    for (int i = 0; i < 8; ++i) {
        spans.push_back(Span(1000 + 10 * i, 1005 + 10 * i, states[i % 4], i % 4 == 0 ? 5 : 0,
                             i % 4 < 2 ? u"caption " + std::u16string(1, u'A' + i) : u"",
                             i % 4 < 2 ? u"program" : u""));
        encoder.Encode(spans.back(), file);
        // spanEnds[i] is the file size once span i and any text records written for it are out, so
        // a cut at or past it must keep span i.
        spanEnds.push_back(file.size());
    }
    // Every prefix length from 0 to the whole file is read; whole counts the spans whose records
    // end at or before the cut, and exactly those must come back, in order.
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
        const TimelineContent read = ParseTimeline(std::span<const std::byte>(file).first(cut));
        std::size_t whole = 0;
        while (whole < spanEnds.size() && spanEnds[whole] <= cut) ++whole;
        ASSERT_EQ(read.ExpandAll().size(), whole) << "cut at " << cut;
        for (std::size_t i = 0; i < whole; ++i) EXPECT_EQ(read.ExpandAll()[i], spans[i]);
        if (cut == 0) {
            EXPECT_EQ(read.status, TimelineContent::Status::kEmpty);
        } else if (cut == file.size()) {
            EXPECT_EQ(read.status, TimelineContent::Status::kOk);
        } else {
            // Inside a record the reader may stop short of the cut, but once past the header it
            // must reach at least the end of the last whole span, or of the header when none is
            // whole; whole text records of the next span may take it further.
            EXPECT_LE(read.validBytes, cut);
            if (cut > timelineformat::kHeaderBytes) {
                EXPECT_GE(read.validBytes,
                          whole == 0 ? timelineformat::kHeaderBytes : spanEnds[whole - 1]);
            }
        }
    }
}

TEST(TimelineFileTest, DamageStopsTheReaderAndSparesWhatCameBefore) {
    // Offsets into kExample: the away span's record starts at 48, its body at 49.
    constexpr std::size_t kAwayRecord = 48;
    struct Case {
        const char* name;
        std::size_t at;
        int value;
        std::size_t spansLeft;
    };
    const Case cases[] = {
        {"a flipped bit in a body", kAwayRecord + 3, 0x79, 1},
        {"a flipped bit in a checksum", kAwayRecord + 8, 0x9C, 1},
        {"a length running past the end", kAwayRecord, 0x7F, 1},
        {"a zero length", kAwayRecord, 0x00, 1},
        {"a two-byte length running past the end", kAwayRecord, 0xFF, 1},
        {"a text record cut in two", 9, 0x03, 0},
        {"a wrong version", 8, 0x02, 0},
    };
    // Each case overwrites one byte of a fresh copy: damage in the away span's record keeps the
    // active span before it, damage in the header or the first text record keeps nothing, and the
    // status is never kOk.
    for (const Case& c : cases) {
        std::vector<std::byte> damaged = kExample;
        damaged[c.at] = static_cast<std::byte>(c.value);
        const TimelineContent read = ParseTimeline(damaged);
        ASSERT_EQ(read.ExpandAll().size(), c.spansLeft) << c.name;
        for (std::size_t i = 0; i < c.spansLeft; ++i)
            EXPECT_EQ(read.ExpandAll()[i], ExampleSpans()[i]) << c.name;
        EXPECT_NE(read.status, TimelineContent::Status::kOk) << c.name;
    }
    // Ten bytes whose first six match the header and whose rest are zero are reported as
    // kBadHeader.
    EXPECT_EQ(ParseTimeline(Bytes({'V', 'e', 's', 'm', 'a', 'r', 0, 0, 0, 0})).status,
              TimelineContent::Status::kBadHeader);
}

// Records whose checksum holds but whose content lies: built with a real encoder's framing.
TEST(TimelineFileTest, WellFramedRecordsWithImpossibleContentStopTheReader) {
    CTimelineEncoder encoder;
    std::vector<std::byte> good;
    encoder.Encode(Span(100, 103, PresenceState::kActive, 3, u"A", u"a"), good);
    const std::size_t goodSize = good.size();

    struct Case {
        const char* name;
        std::vector<std::byte> body;
    };
    const Case cases[] = {
        {"an unknown record type", Bytes({0x07, 0x00})},
        {"a caption number never defined", Bytes({0x02, 0x00, 0x01, 0x00, 0x00, 0x09, 0x00})},
        {"a state past the last", Bytes({0x02, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00})},
        {"a body longer than its fields", Bytes({0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {"a varint running off the body", Bytes({0x02, 0x00, 0x81})},
        {"text that is not UTF-8", Bytes({0x01, 0xC0, 0x80})},
        {"an offset of days", Bytes({0x02, 0x00, 0x01, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        // The same framing the encoder uses, so only the content is wrong.
        std::vector<std::byte> file = good;
        std::vector<std::byte> record;
        // The length goes first in one byte, which is enough because every body here is at most
        // ten bytes.
        record.push_back(static_cast<std::byte>(c.body.size()));
        record.insert(record.end(), c.body.begin(), c.body.end());
        // The checksum covers the length byte and the body, computed bit by bit as a reflected
        // CRC-32C with all-ones start and final inversion, and is appended low byte first.
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const std::byte b : record) {
            crc ^= std::to_integer<std::uint32_t>(b);
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) ? 0x82F63B78u : 0u);
        }
        crc ^= 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i, crc >>= 8) record.push_back(static_cast<std::byte>(crc));
        file.insert(file.end(), record.begin(), record.end());
        const TimelineContent read = ParseTimeline(file);
        // Wrong content inside a sound frame is reported like a torn tail: kTornTail, validBytes
        // at the end of the good span and that one span kept.
        EXPECT_EQ(read.status, TimelineContent::Status::kTornTail) << c.name;
        EXPECT_EQ(read.validBytes, goodSize) << c.name;
        EXPECT_EQ(read.ExpandAll().size(), 1u) << c.name;
    }
}

TEST(TimelineFileTest, AnEncoderGoesOnFromWhatAFileHolds) {
    CTimelineEncoder first;
    std::vector<std::byte> file;
    first.Encode(Span(100, 103, PresenceState::kActive, 3, u"A", u"a"), file);
    const std::size_t before = file.size();
    CTimelineEncoder next(ParseTimeline(file));
    next.Encode(Span(200, 203, PresenceState::kActive, 3, u"A", u"a"), file);
    // The same bytes as the first encoder would have gone on with: no header, no text again.
    std::vector<std::byte> expected;
    // The first encoder has already written the header and the texts A and a, so its next output
    // is the span record alone; the resumed encoder must match it byte for byte, so whatever an
    // encoder keeps between calls has to be rebuilt from the parse.
    first.Encode(Span(200, 203, PresenceState::kActive, 3, u"A", u"a"), expected);
    EXPECT_EQ(std::vector<std::byte>(file.begin() + before, file.end()), expected);
    const TimelineContent read = ParseTimeline(file);
    EXPECT_EQ(read.status, TimelineContent::Status::kOk);
    ASSERT_EQ(read.ExpandAll().size(), 2u);
    EXPECT_EQ(read.ExpandAll()[1], Span(200, 203, PresenceState::kActive, 3, u"A", u"a"));
}

// A text longer than a caption can be is damage: the reader stops before it, keeping what came
// first.
TEST(TimelineFileTest, ATextLongerThanACaptionIsDamage) {
    CTimelineEncoder encoder;
    std::vector<std::byte> file;
    encoder.Encode(Span(100, 103, PresenceState::kActive, 3, u"A", u"a"), file);
    const std::size_t goodSize = file.size();
    // kMaxTextUnits units of a character that takes three bytes in UTF-8: the longest text still
    // allowed.
    const std::u16string longest(timelineformat::kMaxTextUnits, u'\u20ac');
    encoder.Encode(Span(103, 106, PresenceState::kActive, 3, longest, u"a"), file);
    EXPECT_EQ(ParseTimeline(file).status, TimelineContent::Status::kOk);

    // One unit more: the encoder still writes the record, and the reader keeps the first two spans
    // and stops before it, so validBytes lies past the first span but short of the file's end.
    encoder.Encode(Span(106, 109, PresenceState::kActive, 3, longest + u"x", u"a"), file);
    const TimelineContent read = ParseTimeline(file);
    EXPECT_EQ(read.status, TimelineContent::Status::kTornTail);
    EXPECT_EQ(read.spans.size(), 2u);
    EXPECT_GT(read.validBytes, goodSize);
    EXPECT_LT(read.validBytes, file.size());
}

// A small file naming one long text from many spans: the text is held once, and a file with more
// spans than a day can hold at one a second stops there.
TEST(TimelineFileTest, SpansNameTheirTextsAndADayHoldsABoundedNumberOfThem) {
    const std::u16string longest(timelineformat::kMaxTextUnits, u'\u20ac');
    CTimelineEncoder encoder;
    std::vector<std::byte> file;
    std::size_t sizeAtLimit = 0;
    // Writes one span past kMaxSpans, all naming the same longest caption; sizeAtLimit is the file
    // size just before the span that goes over.
    for (std::size_t i = 0; i <= timelineformat::kMaxSpans; ++i) {
        if (i == timelineformat::kMaxSpans) sizeAtLimit = file.size();
        const TimeValue start = 1000 + 2 * static_cast<TimeValue>(i);  // a gap keeps them apart
        encoder.Encode(Span(start, start + 1, PresenceState::kActive, 1, longest, u"p"), file);
    }
    EXPECT_LT(file.size(), 2u * 1024 * 1024);
    // Both read modes stop at the limit alike; kContinuation reads the texts and lastEnd but keeps
    // no spans.
    for (const TimelineParse what : {TimelineParse::kSpans, TimelineParse::kContinuation}) {
        const TimelineContent read = ParseTimeline(file, what);
        EXPECT_EQ(read.status, TimelineContent::Status::kTornTail);
        EXPECT_EQ(read.validBytes, sizeAtLimit);
        EXPECT_EQ(read.texts.size(), 3u);  // the empty text, the caption, the program
        // lastEnd is the end of the last kept span, index kMaxSpans - 1: 1000 + 2 * (kMaxSpans -
        // 1) + 1 = 1000 + 2 * kMaxSpans - 1.
        EXPECT_EQ(read.lastEnd, 1000 + 2 * static_cast<TimeValue>(timelineformat::kMaxSpans) - 1);
        if (what == TimelineParse::kContinuation) {
            EXPECT_TRUE(read.spans.empty());
            continue;
        }
        ASSERT_EQ(read.spans.size(), timelineformat::kMaxSpans);
        // Spans name texts by index; index 0 is the empty text and the caption is 1.
        EXPECT_EQ(read.spans.back().caption, 1u);
        EXPECT_EQ(read.texts[read.spans.back().caption], longest);
    }
}

TEST(TimelineFileTest, LocalOffsetFromCalendarFields) {
    struct Case {
        TimeValue t;
        LocalTime local;
        std::int32_t offset;
    };
    const Case cases[] = {
        {0, {1970, 1, 1, 4, 0, 0, 0}, 0},
        {k27March10Utc, {2009, 3, 27, 5, 11, 0, 0}, 3600},
        {k27March10Utc, {2009, 3, 26, 4, 23, 30, 0}, -37800},  // a day behind
        {951782400, {2000, 2, 29, 2, 0, 0, 0}, 0},             // a leap day
        {4107542400, {2100, 3, 1, 1, 5, 30, 0}, 19800},        // 2100 is no leap year
    };
    // The offset is local time minus UTC, so the calendar fields' date counts: local 11:00 against
    // 10:00 UTC gives 3600, and 23:30 the day before gives -(30 minutes + 10 hours) = -37800; the
    // last two cases need the leap-day rule, including a century year without a leap day.
    for (const Case& c : cases) EXPECT_EQ(LocalOffset(c.t, c.local), c.offset) << c.t;
}

}  // namespace
}  // namespace vesmar
