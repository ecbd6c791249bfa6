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

    void SaveDay(const UsageTablePair& tables, TimeValue t) override;
    void LoadDay(UsageTablePair& tables, TimeValue t) override;

  private:
    const CLogLocation& m_location;
    CDailyLogFiles& m_files;
};

}  // namespace vesmar
