/*
 * Builds the About box at a fixed size. The dialog font yields base units, and the template size
 * and each child's rectangle are mapped from dialog units to pixels through them, so the whole
 * layout scales with that font.
 */
#include "app/CAboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/DialogUnits.h"
#include "app/Resources.h"

namespace vesmar {

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pVersion(new QLabel(QStringLiteral("Vesmar, Version 1.0"), this)),
      m_pOk(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(QStringLiteral("About Vesmar"));
    setFont(DialogFont());
    // The base units are taken from font(), so setFont must run first or the sizes follow the
    // default font.
    const DialogBaseUnits base = BaseUnitsOf(font());
    setFixedSize(MapDialogSize(kAboutDialogUnits, base));

    m_pVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pVersion->setGeometry(MapDialogRect(QRect(42, 14, 114, 8), base));
    m_pOk->setGeometry(MapDialogRect(QRect(113, 41, 50, 14), base));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace vesmar
