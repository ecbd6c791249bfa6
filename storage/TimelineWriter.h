// Stores the day cycle's timeline in each date's timeline file. Pieces that continue one another
// are joined into one span in memory; spans are appended at most once a minute (and at every
// save), the span still growing included, so a killed program loses at most the last minute
// and a tick does no file work in between. Pieces are cut at local midnights, each part going
// to its own date's file; an active piece goes whole to the date its credit went to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "recording/Timeline.h"
#include "storage/LogLocation.h"
#include "storage/TimelineFile.h"

namespace vesmar {

// Seconds between two appends while nothing asks for a save.
inline constexpr TimeValue kTimelineFlushSeconds = 60;

class CTimelineWriter : public ITimelineSink {
  public:
    // All three must outlive the writer.
    CTimelineWriter(const CLogLocation& location, IFileSystem& files, const IClock& clock)
        : m_location(location), m_files(files), m_clock(clock) {}
    CTimelineWriter(const CTimelineWriter&) = delete;
    CTimelineWriter& operator=(const CTimelineWriter&) = delete;

    void Add(const TimelinePiece& piece) override;
    void Flush() override;

    // The result of the latest append that failed, for a message; cleared by one that works.
    const std::optional<FileResult>& lastFailure() const { return m_lastFailure; }

    // Set when a file at a timeline's path was not this program's (no timeline, or another file
    // put in place of the one being appended to): the path it was moved to, keeping its bytes,
    // before a new timeline was begun at the path. Empty when it could not be moved; then that
    // day's timeline is not written and lastFailure says why.
    const std::optional<std::u16string>& movedAside() const { return m_movedAside; }

  private:
    struct OpenSpan {
        std::u16string path;
        TimelineSpan span;
    };
    // The file being appended to: what it holds so far, as the encoder continues it, and which
    // file it is, so that another one put in its place is noticed.
    struct File {
        explicit File(std::u16string filePath) : path(std::move(filePath)) {}

        std::u16string path;
        CTimelineEncoder encoder;
        std::vector<std::byte> pending;
        std::vector<TimelineSpan> pendingSpans;  // what pending holds, to encode it anew
        std::optional<std::uint64_t> cutTo;      // the torn tail to cut before the next append
        std::optional<FileMark> mark;            // the file as the last append left it
        bool unusable = false;                   // could not be used: left alone
    };

    void AddPart(const TimelinePiece& piece, TimeValue start, TimeValue end);
    void Encode(const OpenSpan& open);
    File& FileFor(const std::u16string& path);
    // Moves the file at the open file's path aside and begins a new timeline there.
    void StartOver();
    void WritePending();
    std::optional<TimeValue> NextMidnight(TimeValue t) const;

    const CLogLocation& m_location;
    IFileSystem& m_files;
    const IClock& m_clock;
    std::optional<OpenSpan> m_open;
    std::optional<File> m_file;
    std::optional<TimeValue> m_lastFlush;
    std::optional<FileResult> m_lastFailure;
    std::optional<std::u16string> m_movedAside;
};

// The warning both programs print, once, when the day's timeline could not be written in logDir.
std::string TimelineFailureWarning(const FileResult& failure, std::u16string_view logDir);

// The note both programs print, once, when a file not their own was found at a timeline's path
// and moved to movedTo.
std::string TimelineMovedAsideNote(std::u16string_view movedTo);

}  // namespace vesmar
