#include "app/CVesmarDlg.h"

#include <QContextMenuEvent>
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

CVesmarDlg::CVesmarDlg(const CVesmarServices& services, CRecorder& recorder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_services(services),
      m_recorder(recorder),
      m_hIcon(LoadAppIcon()),
      m_view(*this),
      m_menu(*this, services.autostart, services.messages),
      m_pNote(new QLabel(this)) {
    InitVesmarResources();
    setWindowTitle(QStringLiteral("Logging Application Time"));
    setFont(DialogFont());

    connect(&m_view, &CReportView::contextMenuRequested, this,
            [this](const QPoint& pos) { m_menu.Popup(pos); });
    connect(&m_menu, &CWindowMenu::commandChosen, this, &CVesmarDlg::OnSysCommand);
    connect(&m_menu, &CWindowMenu::settingsChosen, this, &CVesmarDlg::OnSettings);
    m_menu.settingsAction()->setEnabled(false);
    connect(&m_view, &CReportView::documentClicked, this, &CVesmarDlg::OnDocumentClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view.host());
    m_pNote->setContentsMargins(6, 3, 6, 3);
    m_pNote->hide();
    layout->addWidget(m_pNote);

    PlaceWindow();
}

CVesmarDlg::~CVesmarDlg() = default;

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
    // The About item at the end of the window menu.
    m_menu.AddAboutItem();
    // The big and the small icon.
    setWindowIcon(m_hIcon);
}

void CVesmarDlg::UseSettingsFile(std::u16string path) {
    m_strSettingsPath = std::move(path);
    m_menu.settingsAction()->setEnabled(!m_strSettingsPath.empty());
}

void CVesmarDlg::OnSettings() {
    if (m_strSettingsPath.empty()) return;
    CSettingsDialog dlg(m_strSettingsPath, m_services.files, this);
    // The file's watch would see the change too, a moment later.
    if (dlg.DoModal() == QDialog::Accepted) m_recorder.ReloadSettings();
}

void CVesmarDlg::ShowNote(const QString& text) {
    m_pNote->setText(text);
    m_pNote->show();
}

void CVesmarDlg::contextMenuEvent(QContextMenuEvent* event) { m_menu.Popup(event->globalPos()); }

void CVesmarDlg::OnSysCommand(unsigned nID) {
    if ((nID & 0xFFF0) == kAboutCommand) {
        CAboutDlg dlgAbout(this);
        dlgAbout.DoModal();
        return;
    }
    DefaultSysCommand(nID);
}

void CVesmarDlg::DefaultSysCommand(unsigned nID) {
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

void CVesmarDlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (isMinimized()) {
        m_view.OnWindowMinimised();
    } else {
        m_view.OnWindowShown();
    }
}

void CVesmarDlg::OnDocumentClick(const QString& sourceId) {
    const auto* entry =
        FindEventBinding(s_eventMap, DISPID_HTMLELEMENTEVENTS_ONCLICK, QStringView(sourceId));
    if (entry == nullptr) return;
    (this->*(entry->pfnEventFunc))(CPageElement{sourceId});
}

void CVesmarDlg::OnDayStat(const CPageElement&) {
    const CDayCycle* cycle = m_recorder.dayCycle();
    if (cycle == nullptr) return;
    // The ticks held back while the away threshold decides show as credited: the click that
    // asked for the view is input, which credits them at the next tick.
    UsageTablePair tables;
    cycle->CopyTablesWithHeld(tables);
    m_view.ShowReport(
        TodayReport(tables.caption, tables.program, cycle->current(), m_services.clock));
}

void CVesmarDlg::OnPeriodStat(const CPageElement& element) {
    const CDayCycle* cycle = m_recorder.dayCycle();
    if (cycle == nullptr) return;
    // The day check runs first, so the tables go to the files of the date they belong to; the
    // period then ends at the latest tick's date.
    m_recorder.Save(SaveOrigin::kUser);
    const std::optional<Period> period = PeriodFromElementId(element.id.toStdU16String());
    if (!period) return;
    m_view.ShowReport(PeriodReport(*period, cycle->current(), m_services.clock,
                                   m_recorder.location(), m_recorder.logFiles()));
}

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
