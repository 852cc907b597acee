#pragma once
// A desktop without a web browser, for the client programs' help: while it lives no program can
// be found on PATH (no xdg-open), so help comes in the program's own help window.

#include "app/framework/gui/HelpPages.h"
#include "tests/common/TempFolder.h"

#include <QApplication>
#include <QTextBrowser>
#include <QWidget>

class NoBrowser {
public:
    NoBrowser() : m_path(qgetenv("PATH")) { qputenv("PATH", QByteArray::fromStdString(m_empty.Path())); }
    ~NoBrowser() { qputenv("PATH", m_path); }
    NoBrowser(const NoBrowser&) = delete;
    NoBrowser& operator=(const NoBrowser&) = delete;

    // The help window on the screen, as the user finds it: a top-level window that is shown.
    static fw::CHelpViewer* Shown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<fw::CHelpViewer*>(w); viewer && viewer->isVisible())
                return viewer;
        return nullptr;
    }
    // The shown page's path, "" without a help window.
    static std::string Page()
    {
        fw::CHelpViewer* viewer = Shown();
        return viewer ? viewer->Browser()->source().toLocalFile().toStdString() : std::string();
    }

private:
    TempFolder m_empty;
    QByteArray m_path;
};
