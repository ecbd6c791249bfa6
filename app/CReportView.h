// The report page's life in the window's browser view: it creates the view, the web engine
// and the page when the window is first shown (a window started minimised starts no web engine
// process until then), loads the page, keeps a spare page for after a big view, drops the page
// while the window stays minimised and builds it again with the view it showed, gives the memory
// back once a page is gone, sends a big view's rows in steps, and tells the scheme handler the
// chart queries of the view shown.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "report/ReportModel.h"
#include "report/ReportTable.h"

class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace vesmar {

class CPageBridge;
class CReportPage;
class CVesmarSchemeHandler;

class CReportView : public QObject {
    Q_OBJECT
  public:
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

    // The area of the browser view (host()) becomes a child of window, which places it.
    explicit CReportView(QWidget& window);
    ~CReportView() override;
    CReportView(const CReportView&) = delete;
    CReportView& operator=(const CReportView&) = delete;

    // Starts loading the page, or has it loaded once the browser view is made.
    void Load();

    // Shows this view, its panes written from it: now when the page listens, else as soon as it
    // does.
    void ShowReport(const ReportModel& report);

    // Replaces the inner HTML of the page element with this id; no such element, no effect.
    void SetElementHtml(const QString& id, const QString& html);

    // The window was minimised (the page is dropped after a while) or shown (the browser view
    // is made the first time; the page comes back).
    void OnWindowMinimised();
    void OnWindowShown();

    // How long after minimising the page is dropped (kDiscardPageMs unless changed).
    void SetPageDiscardDelay(int ms) { m_nDiscardPageMs = ms; }
    // True while rows of the view shown are still on their way to the page.
    bool rowsPending() const { return !m_pendingRows.empty(); }

    // Where the browser view goes, from the start.
    QWidget* host() const { return m_pHost; }
    // Nothing until the window is first shown.
    QWebEngineView* browser() const { return m_pBrowser; }
    // Nothing while the page is dropped (the window minimised for a while).
    CReportPage* page() const { return m_pPage; }
    CVesmarSchemeHandler* schemeHandler() const { return m_pSchemeHandler; }

  signals:
    // The page has loaded and its bridge listens: clicks arrive from now on.
    void pageReady();
    // The shown page was clicked; sourceId is the id of the element clicked, empty when none.
    void documentClicked(const QString& sourceId);
    // The browser view's context menu was asked for at this point of the screen.
    void contextMenuRequested(const QPoint& globalPos);

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    void SendShownPanes();
    void OnPageReady();
    void OnPainted();
    CReportPage* NewPage();
    // The bridge of the page shown; nothing while the page is dropped.
    CPageBridge* ShownBridge() const;
    // The view shown is big enough to come in steps and to need a fresh page after it.
    bool BigViewShown() const;
    void PrepareSparePage();
    void CreateBrowser();
    void CreatePage();
    void DiscardPage();
    void ReleaseMemorySoon();

    QWidget& m_window;
    QWidget* m_pHost;  // child of m_window
    // Made when the window is first shown. The profile outlives the page; the destructor deletes
    // the view (and with it the page) before the profile.
    std::unique_ptr<QWebEngineProfile> m_pProfile;
    QWebEngineView* m_pBrowser = nullptr;              // child of m_pHost
    CReportPage* m_pPage = nullptr;                    // child of m_pBrowser
    CVesmarSchemeHandler* m_pSchemeHandler = nullptr;  // owned by the profile
    bool m_bLoadWanted = false;
    QStringList m_shownChartQueries;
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
