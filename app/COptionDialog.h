// The options dialog (template 133): three check boxes about when to log. It edits copies of
// the main window's flags; OK hands them back, Cancel, Escape and the close box drop them.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace vesmar {

class COptionDialog : public QDialog {
    Q_OBJECT
  public:
    explicit COptionDialog(QWidget* parent = nullptr);

    // Sets the check boxes from the members, then runs the dialog modally. Returns
    // QDialog::Accepted only for OK (or Enter), after the boxes were copied into the members.
    int DoModal();

    bool m_bLogLunch = false;
    bool m_bLogOffHours = false;
    bool m_bLogWeekend = false;

    QCheckBox* lunchBox() const { return m_pLunch; }
    QCheckBox* offHoursBox() const { return m_pOffHours; }
    QCheckBox* weekendBox() const { return m_pWeekend; }
    QPushButton* okButton() const { return m_pOk; }
    QPushButton* cancelButton() const { return m_pCancel; }

  protected:
    // Check boxes to members when saving (OK), members to check boxes otherwise.
    void DoDataExchange(bool bSaveAndValidate);
    void accept() override;

  private:
    QPushButton* m_pOk;  // children, in tab order
    QPushButton* m_pCancel;
    QCheckBox* m_pLunch;
    QCheckBox* m_pOffHours;
    QCheckBox* m_pWeekend;
};

}  // namespace vesmar
