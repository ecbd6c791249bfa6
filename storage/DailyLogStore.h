// The day cycle's store: the two daily log files of a date in the log folder.
#pragma once

#include "recording/DayCycle.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"

namespace vesmar {

class CDailyLogStore : public IDayStore {
  public:
    // Both must outlive the store.
    CDailyLogStore(const CLogLocation& location, CDailyLogFiles& files)
        : m_location(location), m_files(files) {}

    void SaveDay(const CUsageTable& captions, const CUsageTable& filenames, TimeValue t) override;
    void LoadDay(CUsageTable& captions, CUsageTable& filenames, TimeValue t) override;

  private:
    const CLogLocation& m_location;
    CDailyLogFiles& m_files;
};

}  // namespace vesmar
