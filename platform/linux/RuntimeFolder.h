// The user's runtime folder on Linux: where the single-instance lock and socket live.
#pragma once

#include <string>

#include "platform/Result.h"

namespace vesmar {

// $XDG_RUNTIME_DIR, or $TMPDIR/runtime-<user> (/tmp when TMPDIR is unset) made for the user when
// the variable is unset or empty; the folder is created with mode 0700 when missing. An error
// when it is a link or not a folder, belongs to someone else, lets others in (mode other than
// 0700), or cannot be made.
Result<std::string> LinuxRuntimeFolder();

}  // namespace vesmar
