#pragma once
// The please-wait dialog: main text (with ". Please wait..."), second line, progress bar and an
// optional Cancel button, over the state of ui::CWaitState. Cancel, Escape and the close box all
// ask the bridge to cancel; the dialog never closes itself.

#include "app/framework/gui/ClosedUnderBox.h"
#include "core/ui/Progress.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class CWaitDlg : public QDialog, public fw::IUnattendedBox {
    Q_OBJECT
public:
    // `opener`: the window whose operation it shows.
    explicit CWaitDlg(QWidget* parent = nullptr, QWidget* opener = nullptr);

    // Shows the state: texts, bar visibility and position, Cancel.
    void Refresh(const ui::CWaitState& state);
    QPushButton* CancelButton() const { return m_cancel; }

    // Its end is its Cancel, which changes what its operation does: it ends so only for the window
    // that opened it (or one that holds it), never for another one closed under it. A document
    // of the main frame is such a window too: it held the focus when the operation began.
    void CloseUnattended() override { reject(); }
    bool EndsFor(const QWidget* closed) const override
    {
        return (m_opener && fw::Within(closed, m_opener)) || (m_origin && fw::Within(closed, m_origin));
    }

Q_SIGNALS:
    void cancelPressed();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_origin; // the widget that had the focus when it was made
    QLabel* m_text;
    QLabel* m_subText;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QPointer<QWidget> m_opener;
};
