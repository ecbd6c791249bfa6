// Writing a file of the user's without following a link that someone planted where it goes.
// A link at the target is replaced, never written through; the new file appears whole through a
// rename and is never opened by name before it is known to be the one just created.
#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>

namespace vesmar {

// Replaces the file at path with content: writes a temporary file created with
// O_CREAT|O_EXCL|O_NOFOLLOW in the same folder, gives it mode, flushes it and renames it over
// path. The folder must belong to the user (or root) and be closed to others' writes, or be
// sticky; otherwise nothing is written. False with error set ("<path>: <why>") on any failure,
// and then no temporary file remains.
bool ReplaceFileNoFollow(const std::string& path, std::string_view content, mode_t mode,
                         std::string& error);

// Creates a new file in folder (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600) named prefix, 16 random
// hexadecimal digits and suffix, and writes content into it. Its path goes to path. False with
// error set when that fails; a partly written file is removed again.
bool CreateExclusiveFile(const std::string& folder, std::string_view prefix,
                         std::string_view suffix, std::string_view content, std::string& path,
                         std::string& error);

}  // namespace vesmar
