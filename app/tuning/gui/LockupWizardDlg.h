#pragma once
// The communication lock-up recovery wizard's window (185): the controls by their ids over
// CLockupWizard. Its send loop runs inside the Continue click and keeps the window alive through
// the event loop; the window ends only once that loop has returned.

#include "app/tuning/LockupWizard.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
namespace shell {
class CAppContext;
}

namespace tuning::gui {

class CLockupWizardDlg : public QDialog {
    Q_OBJECT
public:
    // The clock, the questions and the help pages are `app`'s.
    CLockupWizardDlg(QWidget* parent, std::vector<CCommPort*> ports, CCommPort* current, const shell::CAppContext& app,
                     ICommandSurroundings& around);

    CLockupWizard& Form() { return *m_form; }
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();
    void Act(const std::function<void()>& action);

    std::unique_ptr<CLockupWizard> m_form;
    QComboBox* m_ports;
    QLabel* m_text;
    QPushButton* m_continue;
    QPushButton* m_upload;
    QPushButton* m_clear;
};

} // namespace tuning::gui
