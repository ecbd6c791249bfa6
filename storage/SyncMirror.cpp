/*
 * Copies daily files from the log folder into this machine's sync folder, one whole file at a
 * time, through CopyDayFile. CSyncMirror::CopyDate copies one date's three kinds, but only after
 * checking that the sync folder can be listed. CSyncBackfill first plans the list of older days
 * missing from the machine folder. It then copies them one per Step, counting progress and
 * failures.
 */
#include "storage/SyncMirror.h"

#include <algorithm>

#include "platform/TextConversion.h"
#include "storage/LogFormat.h"
#include "storage/SyncFolder.h"
#include "storage/TimelineFile.h"

namespace vesmar {
namespace {

std::u16string CauseText(const FileResult& result) {
    // An I/O failure brings its own text. An open failure shows only the numeric cause.
    if (result.stage == FileResult::Stage::kIO) return result.reason;
    if (result.stage == FileResult::Stage::kMemory) return u"Cannot allocate memory";
    return u"File could not be opened " + FromUtf8(std::to_string(static_cast<int>(result.cause)));
}

// Builds the bare file name, yy_mm_dd_Kind.log, without the folder.
std::u16string DayName(const std::optional<LocalTime>& date, std::u16string_view kind) {
    std::u16string name = FormatLogDate(date);
    name += u'_';
    name += kind;
    name += u".log";
    return name;
}

}  // namespace

std::optional<std::u16string> CopyDayFile(IFileSystem& files, const std::u16string& from,
                                          const std::u16string& to, std::u16string_view name) {
    std::vector<std::byte> content;
    const std::u16string source = from + std::u16string(name);
    const FileResult read = files.ReadWholeFile(
        source, content, std::max(logformat::kMaxDailyFileBytes, timelineformat::kMaxFileBytes));
    // Only a source missing at open counts as nothing to copy. Every other open or read failure is
    // reported.
    if (read.stage == FileResult::Stage::kOpen && read.cause == FileCause::kFileNotFound)
        return std::nullopt;
    if (!read.ok()) return u"Could not read " + source + u": " + CauseText(read);
    const std::u16string target = to + std::u16string(name);
    const FileResult written = files.ReplaceWholeFile(target, content);
    if (!written.ok())
        return u"Could not copy to the sync folder " + target + u": " + CauseText(written);
    return std::nullopt;
}

std::optional<std::u16string> CSyncMirror::CopyDate(const std::optional<LocalTime>& date) {
    if (!date) return std::nullopt;
    // A folder that is not there is a drive or share not connected: creating it would write onto
    // whatever lies under its mount point.
    if (!m_files.ListFolder(m_syncFolder)) {
        return u"The sync folder " + m_syncFolder +
               u" cannot be reached; the daily files are saved in " + m_logDir + u" only";
    }
    // The parent must exist before the machine folder inside it. Both are created only once the
    // sync folder itself has been found.
    m_files.CreateFolder(SyncMachinesFolder(m_syncFolder));
    m_files.CreateFolder(m_machineFolder);
    std::optional<std::u16string> first;
    for (const std::u16string_view kind : {kCaptionKind, kFilenameKind, kTimelineKind}) {
        auto failure = CopyDayFile(m_files, m_logDir, m_machineFolder, DayName(date, kind));
        if (failure && !first) first = std::move(failure);
    }
    return first;
}

void CSyncBackfill::Plan(const LocalTime& before) {
    m_names.clear();
    // The comparison is plain text against yy_mm_dd. With before 24_03_05, "24_03_04_Caption.log"
    // sorts below the limit and is planned, while the files of 24_03_05 itself are not.
    const std::u16string limit = FormatLogDate(before);
    const auto local = m_files.ListFolder(m_logDir);
    const auto copied = m_files.ListFolder(m_machineFolder);
    if (local) {
        for (const FolderEntry& entry : *local) {
            if (entry.folder || ClassifySyncName(entry.name) != SyncNameKind::kDay) continue;
            if (entry.name.substr(0, limit.size()) >= limit) continue;
            // A machine folder that cannot be listed counts as empty, so every earlier day is
            // planned.
            const bool present = copied && std::any_of(copied->begin(), copied->end(),
                                                       [&](const FolderEntry& other) {
                                                           return other.name == entry.name;
                                                       });
            if (!present) m_names.push_back(entry.name);
        }
    }
    // Oldest first, so that an interrupted copy leaves a gap-free history behind it.
    std::sort(m_names.begin(), m_names.end());
    // After the ascending sort, reversing puts the oldest name at the back, which is where Step
    // takes from.
    std::reverse(m_names.begin(), m_names.end());
    m_done = 0;
    m_total = static_cast<int>(m_names.size());
    m_failed = 0;
}

bool CSyncBackfill::Step() {
    if (m_names.empty()) return false;
    // Each name comes off the back in constant time. A failed copy is counted but not put back, so
    // it waits for the next Plan.
    const std::u16string name = std::move(m_names.back());
    m_names.pop_back();
    if (CopyDayFile(m_files, m_logDir, m_machineFolder, name)) ++m_failed;
    // done advances on failures too, so done equals total once the list is empty.
    ++m_done;
    return true;
}

}  // namespace vesmar
