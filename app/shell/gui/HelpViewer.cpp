#include "app/shell/gui/HelpViewer.h"

#include "app/res/gui/Icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace help {

CHelpViewer::CHelpViewer() : QDialog(nullptr), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("VQX Help"));
    setWindowIcon(res::AppIcon());
    setModal(false);
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(true);
    auto* back = new QPushButton(QStringLiteral("Back"), this);
    auto* forward = new QPushButton(QStringLiteral("Forward"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    back->setObjectName(QStringLiteral("back"));
    forward->setObjectName(QStringLiteral("forward"));
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);
    resize(640, 560);
}

void CHelpViewer::ShowPage(const QString& file, const QString& anchor, QWidget* over)
{
    QUrl url = QUrl::fromLocalFile(file);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    m_browser->setSource(url);
    KeepAbove(over);
    show();
    raise();
    activateWindow();
}

void CHelpViewer::KeepAbove(QWidget* over)
{
    over = over ? over->window() : nullptr;
    if (!over || over == this)
        return;
    // The owner is the window's transient parent, not its parent object: the window does not go
    // with it. The window manager keeps a transient window above its owner, and the toolkit lets
    // input reach a window whose owner is the modal box (an owner below that box would block it).
    create();
    QWindow* owner = over->windowHandle();
    if (!owner || windowHandle()->transientParent() == owner)
        return;
    // The window manager reads the owner when the window is mapped: a shown window is mapped again.
    const bool shown = isVisible();
    if (shown)
        hide();
    windowHandle()->setTransientParent(owner);
}

} // namespace help
