// The numbers of the program's resources and of the controls in its dialogs and window, shared by
// the resource script and the code. The window's own controls are listed in CVesmarWnd.h.
#pragma once

// The About box (template 100), the About item's text (string 101), the options dialog (133),
// the icon (134) and the Settings dialog.
#define IDD_ABOUTBOX 100
#define IDS_ABOUT_VESMAR 101
#define IDD_OPTION 133
#define IDR_MAINFRAME 134
#define IDD_SETTINGS 140

// The options dialog's three check boxes.
#define IDC_LOG_LUNCH 1000
#define IDC_LOG_OFF_HOURS 1001
#define IDC_LOG_WEEKEND 1002

// The About box's version line.
#define IDC_VERSION_TEXT 1010

// The Settings dialog: the threshold's label and list, the two explanations, the file's place.
#define IDC_AWAY_LABEL 1020
#define IDC_AWAY_AFTER 1021
#define IDC_AWAY_TEXT 1022
#define IDC_LOCKED_TEXT 1023
#define IDC_SETTINGS_PATH 1024
