/*
 * Builds the Settings dialog's widgets once, fills the spin box from the settings file on each
 * DoModal, and saves on OK before closing. A failed save stops the close, so the user can retry or
 * cancel.
 */
#include "app/CSettingsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

#include "app/DialogUnits.h"
#include "appcore/SettingsFile.h"

namespace vesmar {

// With CustomizeWindowHint, only the listed hints show: a title bar, system menu and close button,
// with no minimise or maximise button.
CSettingsDialog::CSettingsDialog(std::u16string path, IFileSystem& files, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_strPath(std::move(path)),
      m_files(files),
      m_pAwayAfter(new QSpinBox(this)),
      m_pAwayText(new QLabel(this)),
      m_pLockedText(new QLabel(this)),
      m_pOk(nullptr),
      m_pCancel(nullptr) {
    setWindowTitle(QStringLiteral("Settings"));
    setFont(DialogFont());

    // The special value text is shown at the range's minimum, so 0 reads as "Off" rather than "0
    // min".
    m_pAwayAfter->setRange(0, kMaxAwayAfterMinutes);
    m_pAwayAfter->setSpecialValueText(QStringLiteral("Off"));
    m_pAwayAfter->setSuffix(QStringLiteral(" min"));
    m_pAwayText->setText(QStringLiteral(
        "Away: once the keyboard and mouse have been left alone this long, the time since the "
        "last input is kept as time away, not credited to the window in front."));
    m_pLockedText->setText(
        QStringLiteral("Locked: while the screen is locked or the screen saver runs, nothing is "
                       "credited, whatever the setting above."));
    auto* where =
        new QLabel(QStringLiteral("Kept in %1").arg(QString::fromStdU16String(m_strPath)), this);
    // Word wrap lets the long sentences and the file path break within the dialog's width instead
    // of widening it.
    for (QLabel* label : {m_pAwayText, m_pLockedText, where}) label->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("&Away after no input for:"), m_pAwayAfter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = buttons->button(QDialogButtonBox::Ok);
    m_pCancel = buttons->button(QDialogButtonBox::Cancel);
    // Accepted goes to this class's accept override so the file is saved first; Cancel closes
    // without writing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pAwayText);
    layout->addWidget(m_pLockedText);
    layout->addWidget(where);
    layout->addWidget(buttons);
    // The 220 is in dialog units, turned into pixels from the dialog font so the width follows the
    // font size.
    setMinimumWidth(MapDialogSize(QSize(220, 0), BaseUnitsOf(font())).width());
}

int CSettingsDialog::DoModal() {
    // Messages about the file's content were given on stderr when the recorder read it.
    m_pAwayAfter->setValue(LoadSettings(m_files, m_strPath).settings.awayAfterMinutes);
    return exec();
}

void CSettingsDialog::accept() {
    std::string error;
    // On failure the function returns before QDialog::accept, so the dialog stays open with the
    // user's value kept.
    if (!SaveAwayAfterMinutes(m_files, m_strPath, m_pAwayAfter->value(), error)) {
        QMessageBox::warning(this, QStringLiteral("Vesmar"),
                             QStringLiteral("The settings could not be saved: %1")
                                 .arg(QString::fromStdString(error)));
        return;
    }
    QDialog::accept();
}

}  // namespace vesmar
