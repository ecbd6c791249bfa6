#include "app/CSettingsDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <span>
#include <utility>
#include <vector>

#include "app/DialogUnits.h"
#include "platform/TextConversion.h"
#include "storage/SettingsFile.h"

namespace vesmar {
namespace {

// What LoadSettings reads at most; a larger file is not one Vesmar rewrites.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// Makes folder and the missing folders above it, each readable by its owner only.
bool MakeFolders(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder || !MakeFolders(parent)) return false;
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(folder).isDir();
}

}  // namespace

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
    for (QLabel* label : {m_pAwayText, m_pLockedText, where}) label->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("&Away after no input for:"), m_pAwayAfter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = buttons->button(QDialogButtonBox::Ok);
    m_pCancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pAwayText);
    layout->addWidget(m_pLockedText);
    layout->addWidget(where);
    layout->addWidget(buttons);
    setMinimumWidth(MapDialogSize(QSize(220, 0), BaseUnitsOf(font())).width());
}

int CSettingsDialog::DoModal() {
    // Messages about the file's content were given on stderr when the recorder read it.
    m_pAwayAfter->setValue(LoadSettings(m_files, m_strPath).settings.awayAfterMinutes);
    return exec();
}

void CSettingsDialog::accept() {
    std::string error;
    if (!SaveAwayAfterMinutes(m_files, m_strPath, m_pAwayAfter->value(), error)) {
        QMessageBox::warning(this, QStringLiteral("Vesmar"),
                             QStringLiteral("The settings could not be saved: %1")
                                 .arg(QString::fromStdString(error)));
        return;
    }
    QDialog::accept();
}

bool CSettingsDialog::SaveAwayAfterMinutes(IFileSystem& files, const std::u16string& path,
                                           int minutes, std::string& error) {
    std::vector<std::byte> content;
    const FileResult read = files.ReadWholeFile(path, content, kMaxSettingsBytes);
    if (!read.ok() && read.cause != FileCause::kFileNotFound && read.cause != FileCause::kBadPath) {
        error = ToUtf8(path) + ": could not be read" +
                (read.reason.empty() ? std::string() : " (" + ToUtf8(read.reason) + ")") +
                "; it is left as it is";
        return false;
    }
    if (!read.ok()) content.clear();
    const std::string text =
        WithSetting(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()),
                    "recording", "away_after_minutes", std::to_string(minutes));
    const QString qpath = QString::fromStdU16String(path);
    if (!MakeFolders(QFileInfo(qpath).absolutePath())) {
        error = QFileInfo(qpath).absolutePath().toStdString() + ": the folder could not be made";
        return false;
    }
    // A new file renamed over the old one: a link planted at path is replaced, never written
    // through.
    const FileResult written =
        files.ReplaceWholeFile(path, std::as_bytes(std::span(text.data(), text.size())));
    if (!written.ok()) {
        error = ToUtf8(path) + ": could not be written" +
                (written.reason.empty() ? std::string() : " (" + ToUtf8(written.reason) + ")");
        return false;
    }
    return true;
}

}  // namespace vesmar
