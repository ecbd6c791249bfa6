// Qt's Wayland layer ends the process with _exit(1) when the compositor goes away (it crashed,
// or the user logged out of sway), after one warning and without running any exit handler.
// This guard runs a save when that warning is printed, so the time recorded since the last
// checkpoint is not lost.
#pragma once

class QString;

namespace vesmar {

// Installs a Qt message handler (chained to the one before) that calls save, once, when Qt
// reports the lost Wayland connection. save runs on the program's main thread; when the warning
// comes from another thread, that thread waits for it at most two seconds. save must not touch
// the window system.
void SaveWhenWaylandIsLost(void (*save)());

// Whether a Qt message is the warning QtWaylandClient prints right before it calls _exit.
bool IsWaylandLoss(const QString& message);

}  // namespace vesmar
