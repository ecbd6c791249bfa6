/*
 * Looks up a pid's stored name, counting each lookup; unknown pids yield an empty string.
 */
#include "platform/fake/FakeProcessInfo.h"

namespace vesmar {

std::u16string FakeProcessInfo::ExecutableBaseName(ProcessId pid) {
    ++lookups;
    auto it = names.find(pid);
    return it == names.end() ? std::u16string() : it->second;
}

}  // namespace vesmar
