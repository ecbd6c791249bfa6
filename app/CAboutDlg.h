// The About box (template 100): the program's name and version and an OK button. OK, Escape
// and the close box end it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vesmar {

class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Runs the box modally and returns how it ended (QDialog::Accepted or Rejected).
    int DoModal() { return exec(); }

    QLabel* versionLabel() const { return m_pVersion; }
    QPushButton* okButton() const { return m_pOk; }

  private:
    QLabel* m_pVersion;  // child
    QPushButton* m_pOk;  // child
};

}  // namespace vesmar
