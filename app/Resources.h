// The program's resources: the dialog templates' sizes in dialog units, the page, the icon and
// the window menu's About text. The files live in res/ (vesmar.qrc).
#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

namespace vesmar {

// The string resource of the window menu's About item (101).
inline constexpr int kAboutBoxStringId = 101;

// Template sizes, in dialog units: the main window (102), the About box (100), the options
// dialog (133).
inline constexpr QSize kMainDialogUnits{730, 452};
inline constexpr QSize kAboutDialogUnits{170, 62};
inline constexpr QSize kOptionDialogUnits{169, 74};

// The text of a string resource, empty when there is none.
QString LoadResourceString(int id);

// Qt resource paths of the page (104) and of the script that bridges it to the program.
inline constexpr char kPageResource[] = ":/vesmar/page.html";
inline constexpr char kBridgeScriptResource[] = ":/vesmar/bridge.js";

// Makes the resources of res/vesmar.qrc available; they sit in a static library, so the
// program calls this once before it uses them. Safe to call more than once.
void InitVesmarResources();

// The program's icon (134) with all its pictures.
QIcon LoadAppIcon();

}  // namespace vesmar
