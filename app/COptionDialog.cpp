/*
 * Builds the options dialog from fixed dialog-unit rectangles and moves three booleans between its
 * public members and the check boxes. DoModal copies the members into the boxes before exec, and
 * accept copies the boxes back before closing. A rejected dialog therefore leaves the members
 * unchanged.
 */
#include "app/COptionDialog.h"

#include <QCheckBox>
#include <QPushButton>

#include "app/DialogUnits.h"
#include "app/Resources.h"

namespace vesmar {
namespace {

// Places a control at its template rectangle, widened only where the font needs more room than
// the template's font did, so no label is cut.
void PlaceControl(QWidget* control, const QRect& units, DialogBaseUnits base) {
    QRect rect = MapDialogRect(units, base);
    // Only the width can grow. If a rectangle maps to 138 pixels but the label needs 150, the
    // control gets 150; a smaller need keeps 138. The height always stays as mapped.
    rect.setWidth(std::max(rect.width(), control->sizeHint().width()));
    control->setGeometry(rect);
}

}  // namespace

COptionDialog::COptionDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pOk(new QPushButton(QStringLiteral("OK"), this)),
      m_pCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_pLunch(new QCheckBox(QStringLiteral("점심시간도 로깅 사용"), this)),
      m_pOffHours(new QCheckBox(QStringLiteral("9시이전 18시 이후에도 로깅 사용"), this)),
      m_pWeekend(new QCheckBox(QStringLiteral("주말(토, 일) 도 로깅 사용"), this)) {
    setWindowTitle(QStringLiteral("Option"));
    setFont(DialogFont());
    const DialogBaseUnits base = BaseUnitsOf(font());
    // The base units come from the font set just above, so that call must come first.
    setFixedSize(MapDialogSize(kOptionDialogUnits, base));

    PlaceControl(m_pOk, QRect(32, 53, 50, 14), base);
    PlaceControl(m_pCancel, QRect(86, 53, 50, 14), base);
    PlaceControl(m_pLunch, QRect(7, 7, 92, 10), base);
    PlaceControl(m_pOffHours, QRect(7, 21, 137, 10), base);
    PlaceControl(m_pWeekend, QRect(7, 35, 104, 10), base);
    // Tab moves from OK to Cancel, then through the boxes from top to bottom.
    setTabOrder(m_pOk, m_pCancel);
    setTabOrder(m_pCancel, m_pLunch);
    setTabOrder(m_pLunch, m_pOffHours);
    setTabOrder(m_pOffHours, m_pWeekend);

    m_pOk->setDefault(true);
    // This goes to the override, so both clicking OK and pressing Enter on the default button copy
    // the boxes into the members before the dialog closes.
    connect(m_pOk, &QPushButton::clicked, this, &COptionDialog::accept);
    // Reject copies nothing back, so the members keep their values from before DoModal.
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int COptionDialog::DoModal() {
    DoDataExchange(false);
    return exec();
}

void COptionDialog::DoDataExchange(bool bSaveAndValidate) {
    // Each check box is paired with the member it mirrors, so one table serves both directions.
    const std::pair<QCheckBox*, bool*> pairs[] = {
        {m_pLunch, &m_bLogLunch}, {m_pOffHours, &m_bLogOffHours}, {m_pWeekend, &m_bLogWeekend}};
    for (const auto& [box, flag] : pairs) {
        if (bSaveAndValidate) {
            *flag = box->isChecked();
        } else {
            box->setChecked(*flag);
        }
    }
}

void COptionDialog::accept() {
    // This must come before QDialog::accept ends exec, so DoModal's caller already sees the new
    // flags.
    DoDataExchange(true);
    QDialog::accept();
}

}  // namespace vesmar
