/*
 * Implements the main window. The constructor wires the report view, the command list, the window
 * menu and a hidden note label. A click on the page reaches OnDocumentClick with the element's id,
 * which is looked up in s_eventMap (built from kPageCellTable) and dispatched to OnDayStat,
 * OnPeriodStat or OnOption. Menu choices come back as system commands through OnSysCommand, and
 * minimise and restore are passed on to the view. OnInitDialog starts the page loading, and
 * UseSettingsFile turns the Settings command on or off.
 */
#include "app/CVesmarDlg.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <utility>

#include "app/CAboutDlg.h"
#include "app/COptionDialog.h"
#include "app/CRecorder.h"
#include "app/CSettingsDialog.h"
#include "app/DialogUnits.h"
#include "app/Resources.h"
#include "report/PageLook.h"

namespace vesmar {

namespace {

// The handler of each kind of cell in the page's look.
constexpr void (CVesmarDlg::*HandlerOf(CellAction action))(const CPageElement&) {
    // kOption, and any value outside the three named ones, leaves the switch and falls to
    // OnOption, so every action gets a handler.
    switch (action) {
        case CellAction::kToday:
            return &CVesmarDlg::OnDayStat;
        case CellAction::kPeriod:
            return &CVesmarDlg::OnPeriodStat;
        case CellAction::kOption:
            break;
    }
    return &CVesmarDlg::OnOption;
}

// Each entry matches a click on the element named by the cell's elementId; the name pointer comes
// from kPageCellTable itself.
constexpr DHtmlEventMapEntry<CVesmarDlg> CellEntry(std::size_t cell) {
    return {DHtmlEntryKind::kByName, DISPID_HTMLELEMENTEVENTS_ONCLICK,
            kPageCellTable[cell].elementId.data(), HandlerOf(kPageCellTable[cell].action)};
}

}  // namespace

// The page's cells, from its look, in order.
const DHtmlEventMapEntry<CVesmarDlg> CVesmarDlg::s_eventMap[] = {
    CellEntry(0), CellEntry(1), CellEntry(2),
    CellEntry(3), CellEntry(4), {DHtmlEntryKind::kEnd, 0, nullptr, nullptr},
};

// Members are initialised in declaration order, and this list follows it: m_menu takes m_commands
// by reference, so m_menu must stay declared after m_commands.
CVesmarDlg::CVesmarDlg(const CVesmarServices& services, CRecorder& recorder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_services(services),
      m_recorder(recorder),
      m_views(recorder.session(), services.clock),
      m_hIcon(LoadAppIcon()),
      m_view(*this),
      m_commands(services.autostart, QCoreApplication::applicationFilePath().toStdU16String(),
                 services.messages,
                 {[this] {
                      // The About callback runs a modal box with this window as its parent, so it
                      // returns only when the box closes.
                      CAboutDlg dlgAbout(this);
                      dlgAbout.DoModal();
                  },
                  [this] { OnSettings(); }}),
      m_menu(*this, m_commands),
      m_pNote(new QLabel(this)) {
    InitVesmarResources();
    setWindowTitle(QStringLiteral("Logging Application Time"));
    // The dialog font must be set before PlaceWindow, which measures font() to turn dialog units
    // into pixels.
    setFont(DialogFont());

    // A right-click inside the view opens the same window menu that contextMenuEvent opens for the
    // rest of the window.
    connect(&m_view, &CReportView::contextMenuRequested, this,
            [this](const QPoint& pos) { m_menu.Popup(pos); });
    connect(&m_menu, &CWindowMenu::commandChosen, this, &CVesmarDlg::OnSysCommand);
    connect(&m_view, &CReportView::documentClicked, this, &CVesmarDlg::OnDocumentClick);

    // Zero margins let the view fill the window; the note, while hidden, takes no room below it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view.host());
    m_pNote->setContentsMargins(6, 3, 6, 3);
    m_pNote->hide();
    layout->addWidget(m_pNote);

    PlaceWindow();
}

CVesmarDlg::~CVesmarDlg() = default;

// Converts the dialog-unit size to pixels, clamps it to the primary screen's available area and
// centres it there. For example, 800x600 on an available area of 1920x1040 at the origin has a
// centre of (959,519), so the window moves to (559,219). Without a primary screen, the window is
// only resized.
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
    m_view.Load();
    // The big and the small icon.
    setWindowIcon(m_hIcon);
}

// An empty path turns the Settings command off. Refresh shows the new state in the menu at once,
// not only on its next opening.
void CVesmarDlg::UseSettingsFile(std::u16string path) {
    m_strSettingsPath = std::move(path);
    m_commands.SetSettingsAvailable(!m_strSettingsPath.empty());
    m_menu.Refresh();
}

void CVesmarDlg::OnSettings() {
    // Without a settings file there is nothing to edit, even if the command reaches this method
    // some other way.
    if (m_strSettingsPath.empty()) return;
    CSettingsDialog dlg(m_strSettingsPath, m_services.files, this);
    // The file's watch would see the change too, a moment later.
    if (dlg.DoModal() == QDialog::Accepted) m_recorder.ReloadSettings();
}

// Each call replaces the previous text; nothing here hides the note again.
void CVesmarDlg::ShowNote(const QString& text) {
    m_pNote->setText(text);
    m_pNote->show();
}

void CVesmarDlg::contextMenuEvent(QContextMenuEvent* event) { m_menu.Popup(event->globalPos()); }

void CVesmarDlg::OnSysCommand(unsigned nID) {
    if (CommandNumber(nID) == static_cast<unsigned>(CommandId::kAbout)) {
        m_commands.Run(nID);
        return;
    }
    DefaultSysCommand(nID);
}

void CVesmarDlg::DefaultSysCommand(unsigned nID) {
    // Masking the low four bits makes variants of a command act alike; for example, 0xF061 &
    // 0xFFF0 is 0xF060, which closes the window.
    switch (nID & 0xFFF0) {
        case kCloseCommand:
            close();
            break;
        case kMinimizeCommand:
            showMinimized();
            break;
        case kMaximizeCommand:
            showMaximized();
            break;
        case kRestoreCommand:
            showNormal();
            break;
        default:
            break;
    }
}

void CVesmarDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown minimised (at login), the view waits until the window is restored.
    if (!isMinimized()) m_view.OnWindowShown();
}

// Only window-state changes matter here. Minimising pauses the view; any other state (restored,
// maximised) counts as shown.
void CVesmarDlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (isMinimized()) {
        m_view.OnWindowMinimised();
    } else {
        m_view.OnWindowShown();
    }
}

// Ids with no click entry are ignored. A match calls its handler through the member pointer, with
// the element's id wrapped in a CPageElement.
void CVesmarDlg::OnDocumentClick(const QString& sourceId) {
    const auto* entry =
        FindEventBinding(s_eventMap, DISPID_HTMLELEMENTEVENTS_ONCLICK, QStringView(sourceId));
    if (entry == nullptr) return;
    (this->*(entry->pfnEventFunc))(CPageElement{sourceId});
}

// The day cell and the period cells open their reports the same way; m_views tells them apart by
// the cell's id.
void CVesmarDlg::OnDayStat(const CPageElement& element) { OnPeriodStat(element); }

void CVesmarDlg::OnPeriodStat(const CPageElement& element) {
    // When the id opens no report, the view keeps what it shows.
    if (auto report = m_views.OpenCell(element.id.toStdU16String()))
        m_view.ShowReport(std::move(*report));
}

// The dialog edits copies of the flags; they are written back only when it is accepted, so Cancel
// leaves them unchanged.
void CVesmarDlg::OnOption(const CPageElement&) {
    COptionDialog dlg(this);
    dlg.m_bLogLunch = m_bLogLunch;
    dlg.m_bLogOffHours = m_bLogOffHours;
    dlg.m_bLogWeekend = m_bLogWeekend;
    if (dlg.DoModal() == QDialog::Accepted) {
        m_bLogLunch = dlg.m_bLogLunch;
        m_bLogOffHours = dlg.m_bLogOffHours;
        m_bLogWeekend = dlg.m_bLogWeekend;
    }
}

}  // namespace vesmar
