#include "app/CReportView.h"

#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "app/CPageBridge.h"
#include "app/CReportPage.h"
#include "app/CVesmarSchemeHandler.h"
#include "platform/MemoryRelease.h"
#include "report/ChartQuery.h"

namespace vesmar {

CReportView::CReportView(QWidget& window) : m_window(window), m_pHost(new QWidget(&window)) {
    auto* layout = new QVBoxLayout(m_pHost);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CReportView::CreateBrowser() {
    // The first profile starts the web engine and its processes: a window started minimised
    // (at login, most days never opened) does without them until it is shown.
    m_pProfile = std::make_unique<QWebEngineProfile>();  // off the record: nothing on disk
    m_pBrowser = new QWebEngineView(m_pHost);
    m_pSchemeHandler = new CVesmarSchemeHandler(m_pProfile.get());
    m_pSchemeHandler->SetShownChartQueries(m_shownChartQueries);
    m_pProfile->installUrlSchemeHandler(kVesmarScheme, m_pSchemeHandler);
    // The page names Arial and "Arial Black". Arial has a metric twin among the package's
    // dependencies; "Arial Black" has none on Linux, and a face the system lacks would fall
    // back to the engine's serif default, so it falls back to Arial instead.
    m_pProfile->settings()->setFontFamily(QWebEngineSettings::StandardFont,
                                          QStringLiteral("Arial"));
    m_pPage = NewPage();
    m_pBrowser->setPage(m_pPage);
    m_pBrowser->setAcceptDrops(false);
    // The browser's own menu would offer Reload and Back; the window's menu takes its place.
    m_pBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pBrowser, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit contextMenuRequested(m_pBrowser->mapToGlobal(pos)); });
    m_pHost->layout()->addWidget(m_pBrowser);
    if (m_bLoadWanted) m_pBrowser->setUrl(PageUrl());
}

CReportView::~CReportView() {
    // The page must go before its profile.
    delete m_pBrowser;
    m_pBrowser = nullptr;
    m_pPage = nullptr;
    m_pSparePage = nullptr;
}

void CReportView::Load() {
    m_bLoadWanted = true;
    if (m_pBrowser != nullptr) m_pBrowser->setUrl(PageUrl());
}

void CReportView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_nDiscardTimerID || m_nDiscardTimerID == 0) return;
    killTimer(m_nDiscardTimerID);
    m_nDiscardTimerID = 0;
    if (m_window.isMinimized()) DiscardPage();
}

void CReportView::OnWindowMinimised() {
    if (m_pBrowser == nullptr) return;
    if (m_nDiscardTimerID == 0) m_nDiscardTimerID = startTimer(m_nDiscardPageMs);
}

void CReportView::OnWindowShown() {
    if (m_nDiscardTimerID != 0) killTimer(m_nDiscardTimerID);
    m_nDiscardTimerID = 0;
    if (m_pBrowser == nullptr) {
        CreateBrowser();
    } else if (m_pPage == nullptr) {
        CreatePage();
    }
}

CReportPage* CReportView::NewPage() {
    // Every page has a bridge of its own, so that what one page is handed never reaches another
    // (the spare page stays empty), and only the shown page's bridge reaches the handlers.
    auto* bridge = new CPageBridge();
    auto* page = new CReportPage(m_pProfile.get(), bridge, m_pBrowser);
    bridge->setParent(page);
    // Queued, so that a handler's modal dialog does not run inside the channel's dispatch.
    connect(
        bridge, &CPageBridge::documentClicked, this,
        [this, page](const QString& id) {
            if (page == m_pPage) emit documentClicked(id);
        },
        Qt::QueuedConnection);
    connect(bridge, &CPageBridge::scriptReady, this, [this, page] {
        if (page == m_pPage) OnPageReady();
        if (page == m_pSparePage) m_bSparePageReady = true;
    });
    connect(bridge, &CPageBridge::painted, this, [this, page] {
        if (page == m_pPage) OnPainted();
    });
    return page;
}

CPageBridge* CReportView::ShownBridge() const {
    return m_pPage != nullptr ? m_pPage->findChild<CPageBridge*>() : nullptr;
}

bool CReportView::BigViewShown() const {
    return m_shownCaptions.units() + m_shownFilenames.units() > kBigViewUnits;
}

void CReportView::PrepareSparePage() {
    if (m_pSparePage != nullptr || m_pPage == nullptr) return;
    m_pSparePage = NewPage();
    m_bSparePageReady = false;
    m_pSparePage->load(PageUrl());
}

void CReportView::CreatePage() {
    // The old page goes with its renderer process, and with it all the memory of what it
    // showed. The spare page, loaded beforehand while the big view was read, takes its place at
    // once; else a new one loads. Either gets the shown view once its bridge listens.
    QPointer<CReportPage> old = m_pPage;
    m_pendingRows.clear();
    const bool spare = m_pSparePage != nullptr;
    if (spare) {
        m_pPage = m_pSparePage;
        m_bPageReady = m_bSparePageReady;
        m_pSparePage = nullptr;
    } else {
        m_pPage = NewPage();
        m_bPageReady = false;
    }
    m_pBrowser->setPage(m_pPage);
    if (old) {
        connect(old, &QObject::destroyed, this, [this] { ReleaseMemorySoon(); });
        old->deleteLater();
    }
    if (!spare) m_pPage->load(PageUrl());
    if (m_bPageReady && !m_strShownTitle.empty()) SendShownPanes();
}

void CReportView::DiscardPage() {
    if (m_pPage == nullptr) return;
    m_bPageReady = false;
    m_pendingRows.clear();
    delete m_pSparePage;
    m_pSparePage = nullptr;
    delete m_pPage;
    m_pPage = nullptr;
    ReleaseMemorySoon();
}

void CReportView::ReleaseMemorySoon() {
    // Now, and again once the engine has finished tearing down what the page left behind,
    // which it does over the following moments.
    ReleaseFreeMemory();
    QTimer::singleShot(kReleaseMemoryAgainMs, this, [] { ReleaseFreeMemory(); });
}

void CReportView::SetElementHtml(const QString& id, const QString& html) {
    if (CPageBridge* bridge = ShownBridge()) bridge->SetElementHtml(id, html);
}

void CReportView::OnPageReady() {
    m_bPageReady = true;
    emit pageReady();
    if (!m_strShownTitle.empty()) SendShownPanes();
}

void CReportView::ShowReport(const ReportModel& report) {
    m_pendingRows.clear();
    const bool leavingBigView = BigViewShown();
    m_strShownTitle = RenderTitleHtml(report);
    m_shownCaptions = RenderPaneSteps(report.captions, kFirstStepRows);
    m_shownFilenames = RenderPaneSteps(report.filenames, kFirstStepRows);

    // The engine's URL handling cannot tell a label's "%7C" from a separating '|'; the chart
    // service looks the queries up as the report wrote them.
    QStringList queries;
    for (const ReportTableData* table : {&report.captions, &report.filenames})
        queries << QString::fromStdU16String(PieChartQuery(table->slices));
    m_shownChartQueries = queries;
    if (m_pSchemeHandler != nullptr) m_pSchemeHandler->SetShownChartQueries(queries);

    if (leavingBigView && m_pPage != nullptr) {
        CreatePage();
        return;
    }
    if (m_bPageReady) SendShownPanes();
}

void CReportView::SendShownPanes() {
    m_pendingRows.clear();
    SetElementHtml(QStringLiteral("TitlePane"), QString::fromStdU16String(m_strShownTitle));
    const std::pair<QString, const PaneSteps*> panes[] = {
        {QStringLiteral("CaptionOrderPane"), &m_shownCaptions},
        {QStringLiteral("FilenameOrderPane"), &m_shownFilenames},
    };
    for (const auto& [id, steps] : panes) {
        SetElementHtml(id, QString::fromStdU16String(steps->first));
        for (const std::u16string& rows : steps->rows) m_pendingRows.emplace_back(id, &rows);
    }
    // The rest follows a step per drawn frame, so the first screen shows before the engine
    // lays out thousands of rows.
    if (!m_pendingRows.empty() || BigViewShown()) ShownBridge()->RequestPaintedSignal();
}

void CReportView::OnPainted() {
    if (m_pendingRows.empty()) {
        // The big view is complete: now, not while it was read and laid out, a spare page
        // loads for the view after it.
        if (BigViewShown()) PrepareSparePage();
        return;
    }
    const auto [id, rows] = m_pendingRows.front();
    m_pendingRows.pop_front();
    CPageBridge* bridge = ShownBridge();
    bridge->AppendTableRows(id, QString::fromStdU16String(*rows));
    bridge->RequestPaintedSignal();
}

}  // namespace vesmar
