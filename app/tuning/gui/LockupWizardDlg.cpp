#include "app/tuning/gui/LockupWizardDlg.h"

#include "app/framework/gui/BusyPump.h"
#include "app/framework/gui/Text8.h"
#include "app/shell/HelpTopics.h"
#include "app/shell/gui/AppContext.h"
#include "app/shell/gui/Help.h"
#include "app/tuning/gui/DialogButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tuning::gui {
using namespace lockup;

constexpr int kTemplate = 185;

CLockupWizardDlg::CLockupWizardDlg(QWidget* parent, std::vector<CCommPort*> ports, CCommPort* current,
                                   const shell::CAppContext& app, ICommandSurroundings& around)
    : QDialog(parent)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ports = new QComboBox(this);
    m_ports->setObjectName(QString::number(kPortCombo));
    m_text = new QLabel(this);
    m_text->setObjectName(QString::number(kText));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(520);
    m_text->setMinimumHeight(230);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_continue = Button("Continue", kContinue, this);
    m_upload = Button("Upload Program", kUpload, this);
    m_clear = Button("Clear EEPROM", kClear, this);
    auto* help = Button("Help", 9, this);
    auto* close = Button("Close", kClose, this);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("Port:"), this));
    portRow->addWidget(m_ports, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_continue, m_upload, m_clear})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->addLayout(portRow);
    column->addWidget(m_text, 1);
    column->addLayout(buttons);

    m_form = std::make_unique<CLockupWizard>(std::move(ports), current, app.Clock(), app.Questions(), around);
    for (const std::string& name : m_form->PortNames())
        m_ports->addItem(fw::ToQt(name));

    connect(m_ports, &QComboBox::activated, this, [this](int index) { m_form->Select(index); });
    connect(m_continue, &QPushButton::clicked, this, [this] {
        // The loop lets in the window's own events (Continue, Close) with the long-operation flag
        // up, so that no timer, waiting question or close talks to a motor meanwhile.
        const bool starts = !m_form->Running();
        if (starts)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        Act([this] { m_form->OnContinue([this] { Refresh(); fw::PumpBusy(); }); });
        if (starts)
            QApplication::restoreOverrideCursor();
    });
    connect(m_upload, &QPushButton::clicked, this, [this] { Act([this] { m_form->OnUpload(); }); });
    connect(m_clear, &QPushButton::clicked, this, [this] { Act([this] { m_form->OnClear(); }); });
    connect(help, &QPushButton::clicked, this, [&app] { help::ShowHelpTopic(app, help::WindowTopic(kTemplate)); });
    help::HelpOnF1(help);
    connect(close, &QPushButton::clicked, this, &CLockupWizardDlg::reject);
    Refresh();
}

void CLockupWizardDlg::Act(const std::function<void()>& action)
{
    action();
    Refresh();
    // Ended at once, also while a call of its own still waits in a box: the window goes off the
    // screen, that box ends as closed, and the window is destroyed after the call (a Close
    // pressed while the loop ran finishes the form only once the loop has returned).
    if (m_form->Finished())
        done(QDialog::Rejected);
}

void CLockupWizardDlg::reject() { Act([this] { m_form->OnClose(); }); }

void CLockupWizardDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

void CLockupWizardDlg::Refresh()
{
    const CLockupWizard& f = *m_form;
    m_ports->setCurrentIndex(f.Selected());
    m_ports->setEnabled(f.ComboEnabled());
    m_text->setText(fw::ToQt(f.Text()));
    m_continue->setVisible(f.ContinueVisible());
    m_continue->setEnabled(f.ContinueEnabled());
    m_upload->setVisible(f.ContactButtonsVisible());
    m_clear->setVisible(f.ContactButtonsVisible());
}

} // namespace tuning::gui
