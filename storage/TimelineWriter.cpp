#include "storage/TimelineWriter.h"

#include <algorithm>
#include <utility>

#include "platform/TextConversion.h"
#include "recording/UsageTable.h"

namespace vesmar {
namespace {

// A span flushed and not grown since holds nothing worth a record.
bool HasContent(const TimelineSpan& span) { return span.end > span.start || span.seconds != 0; }

bool SameDay(const std::optional<LocalTime>& a, const std::optional<LocalTime>& b) {
    if (!a || !b) return !a && !b;
    return a->year == b->year && a->month == b->month && a->day == b->day;
}

}  // namespace

void CTimelineWriter::Add(const TimelinePiece& piece) {
    TimeValue start = piece.start;
    const TimeValue end = std::max(piece.start, piece.end);
    if (piece.state != PresenceState::kActive) {
        // A long sleep or a night away may cross one midnight or several.
        while (const std::optional<TimeValue> midnight = NextMidnight(start)) {
            if (*midnight >= end) break;
            AddPart(piece, start, *midnight);
            start = *midnight;
        }
    }
    AddPart(piece, start, end);
    if (!m_lastFlush || end < *m_lastFlush) m_lastFlush = end;
    if (end - *m_lastFlush >= kTimelineFlushSeconds) Flush();
}

void CTimelineWriter::AddPart(const TimelinePiece& piece, TimeValue start, TimeValue end) {
    // An active piece belongs to the date of its end, as its credit does; other parts to the date
    // they start on.
    const TimeValue dateOf = piece.state == PresenceState::kActive ? end : start;
    std::u16string path = m_location.MakeLogPath(kTimelineKind, dateOf);
    if (m_open && m_open->path == path && m_open->span.end == start &&
        m_open->span.state == piece.state && m_open->span.caption == piece.caption &&
        m_open->span.program == piece.program) {
        m_open->span.end = end;
        m_open->span.seconds = WrappingAdd(m_open->span.seconds, piece.seconds);
        return;
    }
    if (m_open && HasContent(m_open->span)) Encode(*m_open);
    OpenSpan open;
    open.path = std::move(path);
    open.span.start = start;
    open.span.end = end;
    if (const std::optional<LocalTime> local = m_clock.ToLocal(start))
        open.span.offset = LocalOffset(start, *local);
    open.span.state = piece.state;
    open.span.seconds = piece.seconds;
    open.span.caption = piece.caption;
    open.span.program = piece.program;
    m_open = std::move(open);
}

void CTimelineWriter::Flush() {
    if (m_open && HasContent(m_open->span)) {
        // The growing span goes out as it stands; what it gains later follows as a record that
        // continues it, which the reader joins back.
        Encode(*m_open);
        m_open->span.start = m_open->span.end;
        m_open->span.seconds = 0;
    }
    WritePending();
    if (m_open) m_lastFlush = m_open->span.end;
}

void CTimelineWriter::Encode(const OpenSpan& open) {
    File& file = FileFor(open.path);
    if (file.unusable) return;
    file.encoder.Encode(open.span, file.pending);
    file.pendingSpans.push_back(open.span);
}

CTimelineWriter::File& CTimelineWriter::FileFor(const std::u16string& path) {
    if (m_file && m_file->path == path) return *m_file;
    if (m_file) WritePending();
    m_file.emplace(path);
    // Which file is at the path, before it is read: an append of nothing opens it as every
    // append does (a regular file only, never waiting) and creates it when it is missing.
    FileMark mark;
    const FileResult opened = m_files.AppendToFile(path, {}, std::nullopt, std::nullopt, &mark);
    std::vector<std::byte> content;
    const FileResult read =
        opened.ok() ? m_files.ReadWholeFile(path, content, timelineformat::kMaxFileBytes) : opened;
    if (!read.ok()) {
        // One that cannot be opened or read (or is too large to be a day's timeline) is not
        // appended to blindly.
        m_file->unusable = true;
        m_lastFailure = read;
        return *m_file;
    }
    // The writer only needs the texts and where the last span ended, not the spans.
    const TimelineContent old = ParseTimeline(content, TimelineParse::kContinuation);
    if (old.status == TimelineContent::Status::kBadHeader) {
        StartOver();
        return *m_file;
    }
    m_file->encoder = CTimelineEncoder(old);
    if (old.validBytes < content.size()) m_file->cutTo = old.validBytes;
    mark.size = content.size();
    m_file->mark = mark;
    return *m_file;
}

void CTimelineWriter::StartOver() {
    File& file = *m_file;
    file.encoder = CTimelineEncoder();
    file.pending.clear();
    for (const TimelineSpan& span : file.pendingSpans) file.encoder.Encode(span, file.pending);
    file.cutTo.reset();
    file.mark.reset();
    // The first free name of path.foreign, path.foreign-2 ... path.foreign-9.
    FileResult moved;
    for (int n = 1; n <= 9; ++n) {
        std::u16string aside = file.path + u".foreign";
        if (n > 1) aside += u"-" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        moved = m_files.RenameWithoutReplacing(file.path, aside);
        if (moved.ok()) {
            if (!m_movedAside) m_movedAside = std::move(aside);
            return;
        }
        if (moved.cause == FileCause::kFileNotFound) return;  // gone already: nothing to keep
    }
    // Left where it is and not written to: the day's timeline is lost, and said to be.
    file.unusable = true;
    file.pending.clear();
    file.pendingSpans.clear();
    m_lastFailure = moved;
}

void CTimelineWriter::WritePending() {
    if (!m_file || m_file->pending.empty()) return;
    FileMark mark;
    FileResult result =
        m_files.AppendToFile(m_file->path, m_file->pending, m_file->cutTo, m_file->mark, &mark);
    if (m_file->mark && result.stage == FileResult::Stage::kOpen &&
        (result.cause == FileCause::kInvalidFile || result.cause == FileCause::kFileNotFound)) {
        // Not the file appended to before: another was put in its place, or it went. A new
        // timeline begins at the path, the other file kept aside.
        StartOver();
        if (m_file->unusable) return;
        result =
            m_files.AppendToFile(m_file->path, m_file->pending, std::nullopt, std::nullopt, &mark);
    }
    if (result.ok()) {
        m_file->pending.clear();
        m_file->pendingSpans.clear();
        m_file->cutTo.reset();
        m_file->mark = mark;
        m_lastFailure.reset();
        return;
    }
    // What did not reach the file is dropped, and the file is read afresh before the next
    // append: its texts and its end are whatever the failed append left.
    m_lastFailure = result;
    m_file.reset();
}

std::optional<TimeValue> CTimelineWriter::NextMidnight(TimeValue t) const {
    // The first second on a later date: at most 25 hours on (a day with a clock change), found
    // by halving, since a local day need not be 86400 seconds long.
    const std::optional<LocalTime> day = m_clock.ToLocal(t);
    if (!day) return std::nullopt;
    TimeValue before = t;
    TimeValue after = t + 26 * 3600;
    if (SameDay(m_clock.ToLocal(after), day)) return std::nullopt;
    while (after - before > 1) {
        const TimeValue middle = before + (after - before) / 2;
        (SameDay(m_clock.ToLocal(middle), day) ? before : after) = middle;
    }
    return after;
}

std::string TimelineFailureWarning(const FileResult& failure, std::u16string_view logDir) {
    const std::string why = failure.reason.empty()
                                ? "cause " + std::to_string(static_cast<int>(failure.cause))
                                : ToUtf8(failure.reason);
    return "the day's timeline could not be written in " + ToUtf8(logDir) + " (" + why +
           "); the daily totals are saved as before";
}

}  // namespace vesmar

namespace vesmar {

std::string TimelineMovedAsideNote(std::u16string_view movedTo) {
    return "a file that was not Vesmar's timeline was found in its place; it was moved to " +
           ToUtf8(movedTo) + " unchanged, and a new timeline was begun";
}

}  // namespace vesmar
