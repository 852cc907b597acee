#pragma once
// The pages of the suite's user guide (local HTML files in the program folder's "help" folder),
// shown in the desktop's web browser where the desktop has a way to start one, else in a small
// help window of the program's own. VQX and the engine's client programs (Synmove, IoTester,
// Jogger) all show their guide through it, so that help works on a desktop without a browser.
//
// The help window shows one page at a time, its links followed inside the window, Back and
// Forward. It belongs to no window; each time a page is shown it comes up above the window the
// user works in (the box waiting now, a tool window, the main window) and takes the keyboard, and
// a box waiting under it does not block it: it can be read, followed and closed while that box
// waits.

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QTextBrowser;
class QUrl;

namespace fw {

class CHelpViewer : public QDialog {
    Q_OBJECT
public:
    // `title`: the window's caption ("VQX Help"); a null `icon` keeps the program's.
    explicit CHelpViewer(const QString& title, const QIcon& icon = QIcon());
    // Shows a page of the guide at an anchor (none: its top), above `over`'s window (null: where
    // it was).
    void ShowPage(const QString& file, const QString& anchor, QWidget* over);
    QTextBrowser* Browser() const { return m_browser; }

private:
    // Kept above `over`'s window from now on, and not blocked by it when that window is modal.
    void KeepAbove(QWidget* over);

    QTextBrowser* m_browser;
};

// One program's way to its guide: the browser, else one help window made when first needed and
// owned by this object.
class HelpPages {
public:
    explicit HelpPages(QString title, QIcon icon = QIcon());
    ~HelpPages();
    HelpPages(const HelpPages&) = delete;
    HelpPages& operator=(const HelpPages&) = delete;

    // Shows a page at an anchor (empty: its top), above `over`'s window: false, showing nothing,
    // when the page is not a readable file.
    bool Show(const QString& file, const QString& anchor = {}, QWidget* over = nullptr);
    // Shows the page in the help window, whether or not the desktop has a browser.
    void ShowInWindow(const QString& file, const QString& anchor, QWidget* over);
    // The help window, once shown (null before).
    CHelpViewer* Viewer() const { return m_viewer.data(); }

private:
    QString m_title;
    QIcon m_icon;
    QPointer<CHelpViewer> m_viewer;
};

// The desktop's browser: false when the desktop has no way to start one (no xdg-open) or it
// could not.
bool OpenInBrowser(const QUrl& page);

// F1 in a window does what its Help button does, while the button is shown and enabled; the
// button keeps its own mnemonic. Every window with a Help button calls it.
void HelpOnF1(QAbstractButton* helpButton);

} // namespace fw
