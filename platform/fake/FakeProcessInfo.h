// Process names for tests: a pid -> executable base name map; an unknown pid has no readable
// name, like another user's process. Names come back as stored, uncut.
#pragma once

#include <map>
#include <string>

#include "platform/WindowSystem.h"

namespace vesmar {

class FakeProcessInfo : public IProcessInfo {
  public:
    std::u16string ExecutableBaseName(ProcessId pid) override;

    std::map<ProcessId, std::u16string> names;
    int lookups = 0;
};

}  // namespace vesmar
