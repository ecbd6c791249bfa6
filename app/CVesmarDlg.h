// The main window: the report view over the whole client area and the window menu, with the
// handlers of the page's clicks (the four views and the options), of the system commands and of
// the Settings dialog, and a one-line note under the view when there is something to tell.
// The recording behind it is the recorder's.
#pragma once

#include <QIcon>
#include <QWidget>
#include <string>

class QLabel;

#include "app/CReportView.h"
#include "app/CVesmarServices.h"
#include "app/CWindowMenu.h"
#include "app/EventBindings.h"
#include "appcore/Commands.h"
#include "appcore/ReportViews.h"

namespace vesmar {

class CRecorder;

class CVesmarDlg : public QWidget {
    Q_OBJECT
  public:
    // services and recorder must outlive the window.
    CVesmarDlg(const CVesmarServices& services, CRecorder& recorder, QWidget* parent = nullptr);
    ~CVesmarDlg() override;
    CVesmarDlg(const CVesmarDlg&) = delete;
    CVesmarDlg& operator=(const CVesmarDlg&) = delete;

    // The window's initialisation, in order: the page starts loading, the icons. Call once, before
    // the recorder starts and the window shows.
    void OnInitDialog();

    // System commands: 0x0010 to 0x001F open the About box; close, minimise, maximise and
    // restore do what they say; anything else is ignored (the command list's other items are
    // run by the window menu).
    void OnSysCommand(unsigned nID);

    // The settings file the Settings dialog edits; without one the menu item stays off.
    void UseSettingsFile(std::u16string path);
    // Opens the Settings dialog; once it has written the file, the recorder applies it.
    void OnSettings();

    // Shows text in one line under the view for the rest of the run.
    void ShowNote(const QString& text);
    QLabel* note() const { return m_pNote; }

    // The page handlers, bound through s_eventMap.
    void OnDayStat(const CPageElement& element);
    void OnPeriodStat(const CPageElement& element);
    void OnOption(const CPageElement& element);

    // The options, held for the run only; nothing else reads them.
    bool m_bLogLunch = false;
    bool m_bLogOffHours = false;
    bool m_bLogWeekend = false;

    CReportView& view() { return m_view; }
    CReportViews& views() { return m_views; }
    CWindowMenu& windowMenu() { return m_menu; }
    CCommandList& commands() { return m_commands; }

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void OnDocumentClick(const QString& sourceId);
    void DefaultSysCommand(unsigned nID);
    void PlaceWindow();

    static const DHtmlEventMapEntry<CVesmarDlg> s_eventMap[];

    CVesmarServices m_services;
    CRecorder& m_recorder;
    CReportViews m_views;  // which view is shown, and its report
    QIcon m_hIcon;
    CReportView m_view;
    CCommandList m_commands;
    CWindowMenu m_menu;  // draws m_commands
    QLabel* m_pNote;     // a child, hidden until there is something to tell
    std::u16string m_strSettingsPath;
};

}  // namespace vesmar
