// The program's resources by their numbers: the dialog templates' sizes in dialog units, the
// page, the icon, the system-menu string and command. The files live in res/ (vesmar.qrc).
#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

namespace vesmar {

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_VESMAR_DIALOG = 102;
inline constexpr int IDR_HTML_VESMAR_DIALOG = 104;
inline constexpr int IDD_OPTION = 133;
inline constexpr int IDR_MAINFRAME = 134;

// The system-menu command of the About item; the low four bits are free for the menu's use.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
// Standard system commands the window's own menu offers besides About.
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_MAXIMIZE = 0xF030;
inline constexpr unsigned SC_CLOSE = 0xF060;
inline constexpr unsigned SC_RESTORE = 0xF120;

// Template sizes, in dialog units.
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
