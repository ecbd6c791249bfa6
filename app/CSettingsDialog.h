// The Settings dialog of the window menu: shows and changes the settings file's away threshold
// (off, or 1 to 60 minutes) and says in a sentence each what away and locked mean. OK writes the
// file, changing only that value and leaving every other line as it is; the recorder applies it.
#pragma once

#include <QDialog>
#include <string>

#include "platform/FileSystem.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace vesmar {

class CSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    // path is the settings file; files must outlive the dialog.
    CSettingsDialog(std::u16string path, IFileSystem& files, QWidget* parent = nullptr);

    // Shows the file's value (the default when it has none or a bad one) and runs the dialog
    // modally. QDialog::Accepted once the file was written; a failure to write is told in a box
    // and the dialog stays open.
    int DoModal();

    QSpinBox* awayAfterBox() const { return m_pAwayAfter; }
    QLabel* awayText() const { return m_pAwayText; }
    QLabel* lockedText() const { return m_pLockedText; }
    QPushButton* okButton() const { return m_pOk; }
    QPushButton* cancelButton() const { return m_pCancel; }

  protected:
    void accept() override;

  private:
    std::u16string m_strPath;
    IFileSystem& m_files;
    QSpinBox* m_pAwayAfter;  // children
    QLabel* m_pAwayText;
    QLabel* m_pLockedText;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
};

}  // namespace vesmar
