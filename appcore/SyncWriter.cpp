/*
 * Mirrors each saved day's files into this machine's folder inside the sync folder. UseFolder only
 * records the folder and drops everything built for the old one. The first AfterSave that has a
 * folder runs SetUp, which is tried again at each save until it works. SetUp reads or creates the
 * machine identity, claims a folder, builds the mirror, and starts a thread that runs
 * CSyncBackfill::Step until it returns false or a stop is asked for. AfterSave then copies the
 * dates and holds back a failure message that matches the last one told.
 */
#include "appcore/SyncWriter.h"

#include "storage/SyncFolder.h"

namespace vesmar {
namespace {

bool SameDay(const std::optional<LocalTime>& a, const std::optional<LocalTime>& b) {
    // Two missing dates count as the same day. A missing date and a present one do not.
    if (!a || !b) return a.has_value() == b.has_value();
    return a->year == b->year && a->month == b->month && a->day == b->day;
}

}  // namespace

CSyncWriter::CSyncWriter(IFileSystem& files, const IClock& clock, std::u16string logDir,
                         std::u16string identityPath, std::u16string hostName)
    : m_files(files),
      m_clock(clock),
      m_logDir(std::move(logDir)),
      m_identityPath(std::move(identityPath)),
      m_hostName(std::move(hostName)) {}

CSyncWriter::~CSyncWriter() { StopBackfill(); }

void CSyncWriter::StopBackfill() {
    if (m_backfillThread.joinable()) {
        m_backfillThread.request_stop();
        m_backfillThread.join();
    }
}

void CSyncWriter::UseFolder(const std::u16string& syncFolder) {
    if (syncFolder == m_folder) return;
    // The backfill thread holds a raw pointer to m_pBackfill, so it has to be stopped before that
    // object is released below.
    StopBackfill();
    m_folder = syncFolder;
    m_machineName.clear();
    m_pMirror.reset();
    m_pBackfill.reset();
    m_lastDate.reset();
    m_lastFailure.clear();
}

std::optional<std::u16string> CSyncWriter::SetUp(TimeValue t) {
    // A folder that cannot be listed counts as unreachable. Nothing is set up, so the next save
    // tries again.
    if (!m_files.ListFolder(m_folder)) {
        return u"The sync folder " + m_folder +
               u" cannot be reached; the daily files are saved in " + m_logDir + u" only";
    }
    std::optional<MachineIdentity> identity = ReadMachineIni(m_files, m_identityPath);
    const bool known = identity.has_value();
    if (!identity) identity = MachineIdentity{NewMachineId(), SafeMachineName(m_hostName)};

    const std::u16string machines = SyncMachinesFolder(m_folder);
    m_files.CreateFolder(machines);
    const std::optional<MachineChoice> choice =
        ClaimMachineFolder(m_files, machines, identity->name, identity->id);
    if (!choice) {
        return u"Could not make this machine's folder in the sync folder " + machines +
               identity->name;
    }
    // The name is chosen once: the next start asks for the same folder.
    if (!known || choice->name != identity->name) {
        identity->name = choice->name;
        const std::string ini = FormatMachineIni(*identity);
        if (!m_files.ReplaceWholeFile(m_identityPath, std::as_bytes(std::span(ini))).ok()) {
            return u"Could not write " + m_identityPath +
                   u"; this machine's name in the sync folder is not kept";
        }
    }
    m_machineName = choice->name;
    m_pMirror = std::make_unique<CSyncMirror>(m_files, m_logDir, m_folder, choice->folder);

    // The days before today's, copied once and apart from the saves.
    m_pBackfill = std::make_unique<CSyncBackfill>(m_files, m_logDir, choice->folder);
    if (const std::optional<LocalTime> today = m_clock.ToLocal(t)) m_pBackfill->Plan(*today);
    CSyncBackfill* backfill = m_pBackfill.get();
    // The thread captures only the backfill object, not the writer. Each Step ends by checking the
    // stop token.
    m_backfillThread = std::jthread([backfill](std::stop_token stop) {
        while (!stop.stop_requested() && backfill->Step()) {
        }
    });
    if (!choice->note.empty()) return choice->note;
    return std::nullopt;
}

std::optional<std::u16string> CSyncWriter::AfterSave(TimeValue t) {
    if (m_folder.empty()) return std::nullopt;
    std::optional<std::u16string> message;
    // SetUp runs only while there is no mirror. When it fails, the mirror stays empty and its
    // message falls through to the repeat check.
    if (!m_pMirror) message = SetUp(t);
    if (m_pMirror) {
        const std::optional<LocalTime> date = m_clock.ToLocal(t);
        std::optional<std::u16string> failure;
        // After midnight the previous date is copied first, then today's. The first failure is the
        // one kept.
        if (m_lastDate && !SameDay(m_lastDate, date)) failure = m_pMirror->CopyDate(m_lastDate);
        if (auto today = m_pMirror->CopyDate(date); today && !failure) failure = std::move(today);
        if (!failure) {
            // m_lastDate moves on only when both copies work, so a failed copy of the previous day
            // is tried again at the next save.
            m_lastDate = date;
            m_lastFailure.clear();
            return message;  // the note of a name taken, once
        }
        message = std::move(failure);
    }
    // At this point message always holds a value: SetUp failed, or a copy failed.
    if (*message == m_lastFailure) return std::nullopt;
    m_lastFailure = *message;
    return message;
}

std::optional<SyncProgress> CSyncWriter::progress() const {
    if (!m_pBackfill || m_pBackfill->total() == 0) return std::nullopt;
    return SyncProgress{m_pBackfill->done(), m_pBackfill->total()};
}

void CSyncWriter::WaitForBackfill() {
    // The stop is not asked for here, so this waits until Step reports that there is nothing left.
    if (m_backfillThread.joinable()) m_backfillThread.join();
}

}  // namespace vesmar
