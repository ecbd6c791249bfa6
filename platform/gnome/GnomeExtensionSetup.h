// Installing and enabling Vesmar's GNOME Shell extension for this user: the setup the GNOME
// backend offers when the extension is not active yet.
#pragma once

#include <string>

#include "platform/gnome/GnomeExtensionStatus.h"

namespace vesmar {

// True when the extension's metadata.json is in the user's folder or a system one.
bool GnomeExtensionFilesInstalled();

// Writes build's files into the user's folder (replacing what is there), each through a
// temporary file and a rename; false with error set on failure.
bool InstallGnomeExtension(GnomeExtensionBuild build, const std::string& folder,
                           std::string& error);

// Adds the uuid to org.gnome.shell enabled-extensions, takes it off disabled-extensions and
// turns user extensions on, through the gsettings program given (normally "gsettings"). The
// running Shell acts on the change at once for an extension it has loaded.
bool EnableGnomeExtension(const std::string& gsettings, std::string& error);

// Does what verdict.step says, for this Shell's build; returns the text for the user: what was
// done and what is left.
std::string PerformGnomeSetup(const GnomeExtensionVerdict& verdict,
                              std::optional<GnomeExtensionBuild> build);

}  // namespace vesmar
