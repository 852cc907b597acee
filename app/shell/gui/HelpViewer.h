#pragma once
// The small help window VQX shows the user guide in when the desktop has no web browser to open
// it: one page at a time, its links followed inside the window, Back and Forward. It belongs to no
// window; each time a page is shown it comes up above the window the user works in (the box
// waiting now, a tool window, the main window) and takes the keyboard, and a box waiting under
// it does not block it: it can be read, followed and closed while that box waits.

#include <QDialog>

class QTextBrowser;

namespace help {

class CHelpViewer : public QDialog {
    Q_OBJECT
public:
    CHelpViewer();
    // Shows a page of the guide at an anchor (none: its top), above `over`'s window (null: where
    // it was).
    void ShowPage(const QString& file, const QString& anchor, QWidget* over);
    QTextBrowser* Browser() const { return m_browser; }

private:
    // Kept above `over`'s window from now on, and not blocked by it when that window is modal.
    void KeepAbove(QWidget* over);

    QTextBrowser* m_browser;
};

} // namespace help
