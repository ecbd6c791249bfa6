/*
 * Saves and loads one date's caption and program tables, each in the file that the location names
 * for its kind and that date.
 */
#include "storage/DailyLogStore.h"

namespace vesmar {

void CDailyLogStore::SaveDay(const UsageTablePair& tables, TimeValue t) {
    m_files.Save(tables.caption, m_location.MakeLogPath(kCaptionKind, t));
    m_files.Save(tables.program, m_location.MakeLogPath(kFilenameKind, t));
}

// Loading adds the files' seconds to what the tables already hold, and stays quiet about a missing
// file, since a date without recording has none.
void CDailyLogStore::LoadDay(UsageTablePair& tables, TimeValue t) {
    m_files.Load(tables.caption, m_location.MakeLogPath(kCaptionKind, t), LoadMode::kAdd,
                 OpenFailure::kQuiet);
    m_files.Load(tables.program, m_location.MakeLogPath(kFilenameKind, t), LoadMode::kAdd,
                 OpenFailure::kQuiet);
}

}  // namespace vesmar
