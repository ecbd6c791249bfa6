// Keeps a normal run silent on the terminal: the web engine logs only what is fatal, and Qt's
// debug, information and warning messages are dropped. Vesmar's own messages (a save that
// failed once no box can be shown) go to standard error directly and are not affected; nor are
// Qt's critical and fatal messages.
#pragma once

#include <string>
#include <vector>

namespace vesmar {

// True when --verbose was given or VESMAR_VERBOSE is set to anything but "" or "0".
bool VerboseRequested(bool bVerboseOption);

// Before the application object: asks the web engine for fatal messages only. The engine takes
// its options either from QTWEBENGINE_CHROMIUM_FLAGS, when the user has set it, or else from the
// command line after --webEngineArgs; commandLine (program name first) is what the application
// object is to be given.
void QuietWebEngineLogging(std::vector<std::string>& commandLine);

// Drops Qt's debug, information and warning messages from now on. The last few warnings still
// come out just before a fatal message, as its explanation.
void InstallQuietMessageHandler();

}  // namespace vesmar
