#include "storage/DailyLogStore.h"

namespace vesmar {

void CDailyLogStore::SaveDay(const CUsageTable& captions, const CUsageTable& filenames,
                             TimeValue t) {
    m_files.Save(captions, m_location.MakeLogPath(kCaptionKind, t));
    m_files.Save(filenames, m_location.MakeLogPath(kFilenameKind, t));
}

void CDailyLogStore::LoadDay(CUsageTable& captions, CUsageTable& filenames, TimeValue t) {
    m_files.Load(captions, m_location.MakeLogPath(kCaptionKind, t), LoadMode::kAdd,
                 OpenFailure::kQuiet);
    m_files.Load(filenames, m_location.MakeLogPath(kFilenameKind, t), LoadMode::kAdd,
                 OpenFailure::kQuiet);
}

}  // namespace vesmar
