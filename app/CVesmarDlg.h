// The main window: the report page in a web view over the whole client area, the recording
// timer with the day cycle behind it, the page's click bindings and the window's own menu,
// which stands in for the system menu with its About item.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QWidget>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/CVesmarServices.h"
#include "app/EventBindings.h"
#include "recording/ActivitySampler.h"
#include "recording/DayCycle.h"
#include "report/ReportModel.h"
#include "report/ReportTable.h"
#include "storage/DailyLogFile.h"
#include "storage/DailyLogStore.h"
#include "storage/LogLocation.h"
#include "storage/SaveMessageFilter.h"

class QWebEngineProfile;
class QWebEngineView;

namespace vesmar {

class CPageBridge;
class CReportPage;
class CVesmarSchemeHandler;

class CVesmarDlg : public QWidget {
    Q_OBJECT
  public:
    // The tick period, and the basis of the seconds credited per tick.
    static constexpr int kElapseMs = 3000;
    // How often the tables are saved besides the change of date, period views and exit, so a
    // crash costs at most this much recording.
    static constexpr int kCheckpointMs = 60000;
    // How long the window stays minimised before its page (and the web engine's renderer with
    // it) is dropped; the page is built again, with the view it showed, when the window returns.
    static constexpr int kDiscardPageMs = 10000;
    // A view of more units of pane HTML than this is shown in steps after its first rows, and
    // leaving it gets a fresh page: the engine keeps the memory of a big page once it has had it.
    static constexpr std::size_t kBigViewUnits = 256 * 1024;
    // How long after a page is dropped the heap's free memory is handed back a second time.
    static constexpr int kReleaseMemoryAgainMs = 3000;
    // The rows of each pane in the first step: more than a screen holds.
    static constexpr std::size_t kFirstStepRows = 60;

    explicit CVesmarDlg(const CVesmarServices& services, QWidget* parent = nullptr);
    ~CVesmarDlg() override;
    CVesmarDlg(const CVesmarDlg&) = delete;
    CVesmarDlg& operator=(const CVesmarDlg&) = delete;

    // The window's initialisation, in order: the About item of the window menu, the icons, the
    // log folder, the start of the day cycle (which loads today's files into its two tables),
    // the sampling timer. Loads the page. Call once, before showing the window.
    void OnInitDialog();

    // System commands: 0x0010 to 0x001F open the About box; close, minimise, maximise and
    // restore do what they say; anything else is ignored.
    void OnSysCommand(unsigned nID);

    // A timer event: the sampling tick, or the checkpoint save.
    void OnTimer(int nIDEvent);

    // The window goes away: the tables are saved under their date and the timers stop. Runs
    // once; later calls do nothing.
    void OnDestroy();

    // Saves the tables under their date now, as the checkpoint does (for example when the
    // desktop session ends). Nothing before OnInitDialog or after OnDestroy.
    void SaveNow();

    // The page handlers, bound through s_eventMap.
    HRESULT OnDayStat(const CPageElement& element);
    HRESULT OnPeriodStat(const CPageElement& element);
    HRESULT OnOption(const CPageElement& element);

    // Replaces the inner HTML of the page element with this id; no such element, no effect.
    void SetElementHtml(const QString& id, const QString& html);

    // How long after minimising the page is dropped (kDiscardPageMs unless changed).
    void SetPageDiscardDelay(int ms) { m_nDiscardPageMs = ms; }
    // True while rows of the view shown are still on their way to the page.
    bool rowsPending() const { return !m_pendingRows.empty(); }

    // The options, held for the run only; nothing else reads them.
    bool m_bLogLunch = false;
    bool m_bLogOffHours = false;
    bool m_bLogWeekend = false;

    const CDayCycle* dayCycle() const { return m_pDayCycle.get(); }
    const std::u16string& logDir() const { return m_strLogDir; }
    QWebEngineView* browser() const { return m_pBrowser; }
    // Nothing while the page is dropped (the window minimised for a while).
    CReportPage* page() const { return m_pPage; }
    CVesmarSchemeHandler* schemeHandler() const { return m_pSchemeHandler; }
    QMenu* systemMenu() { return &m_systemMenu; }
    QAction* startAtLoginAction() const { return m_pStartAtLogin; }
    int timerId() const { return m_nTimerID; }
    int checkpointTimerId() const { return m_nCheckpointTimerID; }
    bool destroyed() const { return m_bDestroyed; }

  signals:
    // The page has loaded and its bridge listens: clicks reach the handlers from now on.
    void pageReady();

  protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void OnDocumentClick(const QString& sourceId);
    void ShowReport(const ReportModel& report);
    void SendShownPanes();
    void OnPageReady();
    void OnPainted();
    CReportPage* NewPage();
    // The bridge of the page shown; nothing while the page is dropped.
    CPageBridge* ShownBridge() const;
    // The view shown is big enough to come in steps and to need a fresh page after it.
    bool BigViewShown() const;
    void PrepareSparePage();
    void CreatePage();
    void DiscardPage();
    void ReleaseMemorySoon();
    void ShowSystemMenu(const QPoint& globalPos);
    void AddSystemCommand(const QString& text, unsigned nID);
    void DefaultSysCommand(unsigned nID);
    void PlaceWindow();
    // The window menu's "Start at login": writes or removes the autostart entry.
    void OnStartAtLogin(bool bOn);
    // Saves the tables through the day cycle, its messages marked with who asked. True when
    // there is nothing to save yet or the save ran; false while an earlier one waits on a box.
    bool SaveAskedFor(SaveOrigin origin);

    static const DHtmlEventMapEntry<CVesmarDlg> s_eventMap[];

    CVesmarServices m_services;
    CActivitySampler m_sampler;

    int m_nElapse = kElapseMs;
    int m_nTimerID = 0;
    int m_nCheckpointTimerID = 0;
    std::u16string m_strLogDir;
    QIcon m_hIcon;

    // Made by OnInitDialog once the log folder is known, in this order of dependence.
    std::unique_ptr<CLogLocation> m_pLocation;
    std::unique_ptr<CSaveMessageFilter> m_pSaveMessages;
    std::unique_ptr<CDailyLogFiles> m_pLogFiles;
    std::unique_ptr<CDailyLogStore> m_pStore;
    std::unique_ptr<CDayCycle> m_pDayCycle;  // holds the live tables, m_tCurrent, m_tLastSave
    bool m_bDestroyed = false;

    // The web side. The profile outlives the page; the destructor deletes the view (and with it
    // the page) before the profile.
    std::unique_ptr<QWebEngineProfile> m_pProfile;
    QWebEngineView* m_pBrowser;  // child
    CReportPage* m_pPage;        // child of m_pBrowser
    QMenu m_systemMenu;
    QAction* m_pStartAtLogin = nullptr;      // in m_systemMenu
    CVesmarSchemeHandler* m_pSchemeHandler;  // owned by the profile
    bool m_bPageReady = false;
    // A page loaded while a big view is shown, to take over when the view is left.
    CReportPage* m_pSparePage = nullptr;  // child of m_pBrowser
    bool m_bSparePageReady = false;
    int m_nDiscardTimerID = 0;
    int m_nDiscardPageMs = kDiscardPageMs;

    // The view shown last as it goes to the page, which gets it again whenever it is built
    // anew: the title pane and each table's pane in steps. No title: nothing shown yet.
    std::u16string m_strShownTitle;
    PaneSteps m_shownCaptions;
    PaneSteps m_shownFilenames;
    // The rows of the view shown not yet handed to the page: (pane id, rows), pointing into
    // m_shownCaptions and m_shownFilenames.
    std::deque<std::pair<QString, const std::u16string*>> m_pendingRows;
};

}  // namespace vesmar
