// The two builds of Vesmar's GNOME Shell extension, embedded in the program when it is built, so
// that the program can install the one this Shell needs without looking for data files.
#pragma once

#include <span>
#include <string_view>

#include "platform/gnome/GnomeExtensionStatus.h"

namespace vesmar {

struct EmbeddedFile {
    std::string_view name;
    std::string_view contents;
};

// The files of that build: metadata.json and extension.js.
std::span<const EmbeddedFile> GnomeExtensionFiles(GnomeExtensionBuild build);

}  // namespace vesmar
