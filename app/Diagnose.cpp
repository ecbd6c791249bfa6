#include "app/Diagnose.h"

#include <cstdio>

namespace vesmar {

// Not written yet: says so rather than guessing.
int RunDiagnose() {
    std::puts("diagnose: not available");
    return 0;
}

}  // namespace vesmar
