#include "app/CVesmarDlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "app/CAboutDlg.h"
#include "app/CMessageBoxSink.h"
#include "app/COptionDialog.h"
#include "app/CPageBridge.h"
#include "app/CReportPage.h"
#include "app/CVesmarSchemeHandler.h"
#include "app/DialogUnits.h"
#include "app/Resources.h"
#include "platform/MemoryRelease.h"
#include "platform/SystemServices.h"
#include "platform/TextConversion.h"
#include "report/ReportTable.h"

namespace vesmar {

const DHtmlEventMapEntry<CVesmarDlg> CVesmarDlg::s_eventMap[] = {
    {DHtmlEntryKind::kByName, DISPID_HTMLELEMENTEVENTS_ONCLICK, u"dayStat", &CVesmarDlg::OnDayStat},
    {DHtmlEntryKind::kByName, DISPID_HTMLELEMENTEVENTS_ONCLICK, u"sevenDaysStat",
     &CVesmarDlg::OnPeriodStat},
    {DHtmlEntryKind::kByName, DISPID_HTMLELEMENTEVENTS_ONCLICK, u"weekStat",
     &CVesmarDlg::OnPeriodStat},
    {DHtmlEntryKind::kByName, DISPID_HTMLELEMENTEVENTS_ONCLICK, u"monthStat",
     &CVesmarDlg::OnPeriodStat},
    {DHtmlEntryKind::kByName, DISPID_HTMLELEMENTEVENTS_ONCLICK, u"option", &CVesmarDlg::OnOption},
    {DHtmlEntryKind::kEnd, 0, nullptr, nullptr},
};

CVesmarDlg::CVesmarDlg(const CVesmarServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_services(services),
      m_sampler(services.windows, services.processes),
      m_hIcon(LoadAppIcon()),
      m_pProfile(std::make_unique<QWebEngineProfile>()),  // off the record: nothing on disk
      m_pBrowser(new QWebEngineView(this)),
      m_pPage(NewPage()),
      m_pSchemeHandler(new CVesmarSchemeHandler(m_pProfile.get())) {
    InitVesmarResources();
    setWindowTitle(QStringLiteral("Logging Application Time"));
    setFont(DialogFont());

    m_pProfile->installUrlSchemeHandler(kVesmarScheme, m_pSchemeHandler);
    // The page names Arial and "Arial Black". Arial has a metric twin among the package's
    // dependencies; "Arial Black" has none on Linux, and a face the system lacks would fall
    // back to the engine's serif default, so it falls back to Arial instead.
    m_pProfile->settings()->setFontFamily(QWebEngineSettings::StandardFont,
                                          QStringLiteral("Arial"));
    m_pBrowser->setPage(m_pPage);
    m_pBrowser->setAcceptDrops(false);
    // The browser's own menu would offer Reload and Back; the window's menu takes its place.
    m_pBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pBrowser, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowSystemMenu(m_pBrowser->mapToGlobal(pos)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBrowser);

    AddSystemCommand(QStringLiteral("&Restore"), SC_RESTORE);
    AddSystemCommand(QStringLiteral("Mi&nimize"), SC_MINIMIZE);
    AddSystemCommand(QStringLiteral("Ma&ximize"), SC_MAXIMIZE);
    m_systemMenu.addSeparator();
    AddSystemCommand(QStringLiteral("&Close"), SC_CLOSE);
    m_systemMenu.addSeparator();
    m_pStartAtLogin = m_systemMenu.addAction(QStringLiteral("Start at &login"));
    m_pStartAtLogin->setCheckable(true);
    m_pStartAtLogin->setChecked(ThisSystem().Autostart().IsEnabled());
    connect(m_pStartAtLogin, &QAction::triggered, this, &CVesmarDlg::OnStartAtLogin);
    connect(&m_systemMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* action : m_systemMenu.actions()) {
            const unsigned nID = action->data().toUInt();
            if (nID == SC_RESTORE) action->setEnabled(isMaximized() || isMinimized());
            if (nID == SC_MAXIMIZE) action->setEnabled(!isMaximized());
        }
        // The entry may have been made or removed by hand since the menu was last open.
        m_pStartAtLogin->setChecked(ThisSystem().Autostart().IsEnabled());
    });

    PlaceWindow();
}

CVesmarDlg::~CVesmarDlg() {
    OnDestroy();
    // The page must go before its profile.
    delete m_pBrowser;
    m_pBrowser = nullptr;
    m_pPage = nullptr;
}

void CVesmarDlg::PlaceWindow() {
    QSize size = MapDialogSize(kMainDialogUnits, BaseUnitsOf(font()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(available.size());
        resize(size);
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        resize(size);
    }
}

void CVesmarDlg::OnInitDialog() {
    // The browser view starts loading the page.
    m_pBrowser->setUrl(PageUrl());

    // The About item at the end of the window menu.
    const QString about = LoadResourceString(IDS_ABOUTBOX);
    if (!about.isEmpty()) {
        m_systemMenu.addSeparator();
        AddSystemCommand(about, IDM_ABOUTBOX);
    }

    // The big and the small icon.
    setWindowIcon(m_hIcon);

    // The log folder, and the files and store the tables are saved to and loaded from.
    m_strLogDir = ResolveLogDir(m_services.folders, m_services.files);
    // A save killed before its rename leaves its temporary file behind; nothing else removes it.
    RemoveLeftoverSaves(m_services.files, m_strLogDir);
    m_pLocation = std::make_unique<CLogLocation>(m_strLogDir, m_services.clock);
    m_pSaveMessages = std::make_unique<CSaveMessageFilter>(
        m_services.messages,
        [](std::u16string_view text) { CMessageBoxSink::WriteToStandardError(text); });
    m_pLogFiles = std::make_unique<CDailyLogFiles>(m_services.files, *m_pSaveMessages);
    m_pStore = std::make_unique<CDailyLogStore>(*m_pLocation, *m_pLogFiles);

    // The day cycle creates the Caption table, then the Filename table, and loads today's files
    // into them; it needs the store, so it comes after the log folder.
    m_pDayCycle = std::make_unique<CDayCycle>(m_services.clock, *m_pStore, m_sampler);
    m_pDayCycle->Start();

    // Timer 1, started only now so that no tick can run during the loads; then the checkpoint.
    m_nTimerID = startTimer(m_nElapse);
    m_nCheckpointTimerID = startTimer(kCheckpointMs);
}

void CVesmarDlg::AddSystemCommand(const QString& text, unsigned nID) {
    QAction* action = m_systemMenu.addAction(text);
    action->setData(nID);
    connect(action, &QAction::triggered, this, [this, nID] { OnSysCommand(nID); });
}

void CVesmarDlg::OnStartAtLogin(bool bOn) {
    IAutostart& autostart = ThisSystem().Autostart();
    const Status done =
        bOn ? autostart.Enable(QCoreApplication::applicationFilePath().toStdU16String())
            : autostart.Disable();
    if (!done) m_services.messages.ShowMessage(FromUtf8(done.error().message));
    m_pStartAtLogin->setChecked(ThisSystem().Autostart().IsEnabled());
}

bool CVesmarDlg::SaveAskedFor(SaveOrigin origin) {
    if (!m_pDayCycle) return true;
    return m_pSaveMessages->RunSave(origin, [this] { return m_pDayCycle->SaveNow(); });
}

void CVesmarDlg::ShowSystemMenu(const QPoint& globalPos) { m_systemMenu.popup(globalPos); }

void CVesmarDlg::contextMenuEvent(QContextMenuEvent* event) { ShowSystemMenu(event->globalPos()); }

void CVesmarDlg::OnSysCommand(unsigned nID) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout(this);
        dlgAbout.DoModal();
        return;
    }
    DefaultSysCommand(nID);
}

void CVesmarDlg::DefaultSysCommand(unsigned nID) {
    switch (nID & 0xFFF0) {
        case SC_CLOSE:
            close();
            break;
        case SC_MINIMIZE:
            showMinimized();
            break;
        case SC_MAXIMIZE:
            showMaximized();
            break;
        case SC_RESTORE:
            showNormal();
            break;
        default:
            break;
    }
}

void CVesmarDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_nDiscardTimerID && m_nDiscardTimerID != 0) {
        killTimer(m_nDiscardTimerID);
        m_nDiscardTimerID = 0;
        if (isMinimized()) DiscardPage();
        return;
    }
    OnTimer(event->timerId());
}

void CVesmarDlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (isMinimized()) {
        if (m_nDiscardTimerID == 0) m_nDiscardTimerID = startTimer(m_nDiscardPageMs);
        return;
    }
    if (m_nDiscardTimerID != 0) killTimer(m_nDiscardTimerID);
    m_nDiscardTimerID = 0;
    if (m_pPage == nullptr) CreatePage();
}

CReportPage* CVesmarDlg::NewPage() {
    // Every page has a bridge of its own, so that what one page is handed never reaches another
    // (the spare page stays empty), and only the shown page's bridge reaches the handlers.
    auto* bridge = new CPageBridge();
    auto* page = new CReportPage(m_pProfile.get(), bridge, m_pBrowser);
    bridge->setParent(page);
    // Queued, so that a handler's modal dialog does not run inside the channel's dispatch.
    connect(
        bridge, &CPageBridge::documentClicked, this,
        [this, page](const QString& id) {
            if (page == m_pPage) OnDocumentClick(id);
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

CPageBridge* CVesmarDlg::ShownBridge() const {
    return m_pPage != nullptr ? m_pPage->findChild<CPageBridge*>() : nullptr;
}

bool CVesmarDlg::BigViewShown() const {
    return m_shownPanes.captionHtml.size() + m_shownPanes.filenameHtml.size() > kBigViewUnits;
}

void CVesmarDlg::PrepareSparePage() {
    if (m_pSparePage != nullptr || m_pPage == nullptr) return;
    m_pSparePage = NewPage();
    m_bSparePageReady = false;
    m_pSparePage->load(PageUrl());
}

void CVesmarDlg::CreatePage() {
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
    if (m_bPageReady && !m_shownPanes.title.empty()) SendShownPanes();
}

void CVesmarDlg::DiscardPage() {
    if (m_pPage == nullptr) return;
    m_bPageReady = false;
    m_pendingRows.clear();
    delete m_pSparePage;
    m_pSparePage = nullptr;
    delete m_pPage;
    m_pPage = nullptr;
    ReleaseMemorySoon();
}

void CVesmarDlg::ReleaseMemorySoon() {
    // Now, and again once the engine has finished tearing down what the page left behind,
    // which it does over the following moments.
    ReleaseFreeMemory();
    QTimer::singleShot(kReleaseMemoryAgainMs, this, [] { ReleaseFreeMemory(); });
}

void CVesmarDlg::OnTimer(int nIDEvent) {
    if (!m_pDayCycle || m_bDestroyed) return;
    if (m_services.displayLost && m_services.displayLost()) {
        // The display is gone and with it the window: keep the day's seconds and end.
        OnDestroy();
        QCoreApplication::quit();
        return;
    }
    if (nIDEvent == m_nTimerID) {
        m_pDayCycle->OnTimer(m_nElapse);
    } else if (nIDEvent == m_nCheckpointTimerID) {
        SaveAskedFor(SaveOrigin::kCheckpoint);
    }
}

void CVesmarDlg::SaveNow() {
    if (!m_bDestroyed) SaveAskedFor(SaveOrigin::kUser);
}

void CVesmarDlg::OnDestroy() {
    if (m_bDestroyed) return;
    // Asked to end (a signal, the session) while a message box of an earlier save or load is
    // open: nothing can be saved inside that step. Stay alive; whoever ends the program comes
    // back here once the box's loop has returned (after exec(), or at process exit).
    if (!SaveAskedFor(SaveOrigin::kUser)) return;
    m_bDestroyed = true;
    // The day cycle with its tables stays alive until the window object itself goes, since a
    // nested event loop may still be running inside one of its steps.
    if (m_nTimerID != 0) killTimer(m_nTimerID);
    if (m_nCheckpointTimerID != 0) killTimer(m_nCheckpointTimerID);
    m_nTimerID = 0;
    m_nCheckpointTimerID = 0;
}

void CVesmarDlg::closeEvent(QCloseEvent* event) {
    OnDestroy();
    event->accept();
}

void CVesmarDlg::OnDocumentClick(const QString& sourceId) {
    const auto* entry =
        FindEventBinding(s_eventMap, DISPID_HTMLELEMENTEVENTS_ONCLICK, QStringView(sourceId));
    if (entry == nullptr) return;
    (this->*(entry->pfnEventFunc))(CPageElement{sourceId});
}

void CVesmarDlg::SetElementHtml(const QString& id, const QString& html) {
    if (CPageBridge* bridge = ShownBridge()) bridge->SetElementHtml(id, html);
}

void CVesmarDlg::OnPageReady() {
    m_bPageReady = true;
    emit pageReady();
    if (!m_shownPanes.title.empty()) SendShownPanes();
}

void CVesmarDlg::ShowPanes(ReportPanes panes) {
    m_pendingRows.clear();
    const bool leavingBigView = BigViewShown();
    m_shownPanes = std::move(panes);

    // The engine's URL handling cannot tell a label's "%7C" from a separating '|'; the chart
    // service looks the queries up as the report wrote them.
    QStringList queries;
    for (const std::u16string* pane : {&m_shownPanes.captionHtml, &m_shownPanes.filenameHtml}) {
        if (const auto query = PaneChartQuery(*pane)) queries << QString::fromStdU16String(*query);
    }
    m_pSchemeHandler->SetShownChartQueries(queries);

    if (leavingBigView && m_pPage != nullptr) {
        CreatePage();
        return;
    }
    if (m_bPageReady) SendShownPanes();
}

void CVesmarDlg::SendShownPanes() {
    m_pendingRows.clear();
    SetElementHtml(QStringLiteral("TitlePane"), QString::fromStdU16String(m_shownPanes.title));
    const std::pair<QString, const std::u16string*> panes[] = {
        {QStringLiteral("CaptionOrderPane"), &m_shownPanes.captionHtml},
        {QStringLiteral("FilenameOrderPane"), &m_shownPanes.filenameHtml},
    };
    for (const auto& [id, html] : panes) {
        const PaneSteps steps = SplitPaneRows(*html, kFirstStepRows);
        SetElementHtml(id, QString::fromStdU16String(steps.first));
        for (const std::u16string_view rows : steps.rows) m_pendingRows.emplace_back(id, rows);
    }
    // The rest follows a step per drawn frame, so the first screen shows before the engine
    // lays out thousands of rows.
    if (!m_pendingRows.empty() || BigViewShown()) ShownBridge()->RequestPaintedSignal();
}

void CVesmarDlg::OnPainted() {
    if (m_pendingRows.empty()) {
        // The big view is complete: now, not while it was read and laid out, a spare page
        // loads for the view after it.
        if (BigViewShown()) PrepareSparePage();
        return;
    }
    const auto [id, rows] = m_pendingRows.front();
    m_pendingRows.pop_front();
    CPageBridge* bridge = ShownBridge();
    bridge->AppendTableRows(id,
                            QString::fromUtf16(rows.data(), static_cast<qsizetype>(rows.size())));
    bridge->RequestPaintedSignal();
}

HRESULT CVesmarDlg::OnDayStat(const CPageElement&) {
    if (!m_pDayCycle) return S_OK;
    ShowPanes(RenderTodayView(m_pDayCycle->captions(), m_pDayCycle->filenames(),
                              m_pDayCycle->current(), m_services.clock));
    return S_OK;
}

HRESULT CVesmarDlg::OnPeriodStat(const CPageElement& element) {
    if (!m_pDayCycle) return S_OK;
    // The day check runs first, so the tables go to the files of the date they belong to; the
    // period then ends at the latest tick's date.
    SaveAskedFor(SaveOrigin::kUser);
    const std::optional<Period> period = PeriodFromElementId(element.id.toStdU16String());
    if (!period) return S_OK;
    ShowPanes(RenderPeriodView(*period, m_pDayCycle->current(), m_services.clock, *m_pLocation,
                               *m_pLogFiles));
    return S_OK;
}

HRESULT CVesmarDlg::OnOption(const CPageElement&) {
    COptionDialog dlg(this);
    dlg.m_bLogLunch = m_bLogLunch;
    dlg.m_bLogOffHours = m_bLogOffHours;
    dlg.m_bLogWeekend = m_bLogWeekend;
    if (dlg.DoModal() == QDialog::Accepted) {
        m_bLogLunch = dlg.m_bLogLunch;
        m_bLogOffHours = dlg.m_bLogOffHours;
        m_bLogWeekend = dlg.m_bLogWeekend;
    }
    return S_OK;
}

}  // namespace vesmar
