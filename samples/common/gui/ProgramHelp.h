#pragma once
// A client program's page of the suite's user guide in <program folder>/help,
// shown as VQX shows its guide (app/framework/gui/HelpPages.h): in the desktop's browser, else in
// a help window of the program's own, so that Help works on a desktop without a web browser.

#include "app/framework/gui/HelpPages.h"

#include <QString>

class QWidget;

namespace vqxclient {

class ProgramHelp {
public:
    // `program`: the first word of its help window's title ("Synmove": "Synmove Help"); `page`:
    // its page in the guide's folder ("Synmove/index.htm").
    ProgramHelp(const QString& program, const char* page);

    // The program's page.
    QString Page() const { return m_page; }
    // Shows a page above `over`'s window: false when it is not there to be shown.
    bool Show(const QString& page, QWidget* over) { return m_pages.Show(page, {}, over); }
    bool Show(QWidget* over) { return Show(m_page, over); }
    // The Help button: the program's page, or the message "Cannot run Help!" (title "Error!") over
    // `over` when it cannot be shown.
    void OnHelp(QWidget* over);
    fw::HelpPages& Pages() { return m_pages; }

private:
    QString m_page;
    fw::HelpPages m_pages;
};

} // namespace vqxclient
