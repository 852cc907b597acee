#pragma once
// The User Variables page of the motor view (233): Poll, Stop, Refresh, Mem. Map, Hex Display,
// the range list and the two-pair list of names and values. The rules are CMotorVariablesForm's.

#include "app/tools/MotorVariablesForm.h"
#include "app/tools/gui/PagePollButtons.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;
namespace shell {
class CAppContext;
}

namespace tools::gui {

class CIconButton;

class CMotorVariablesPage : public QWidget {
public:
    // Mem. Map opens its page of the guide through `app`.
    CMotorVariablesPage(QWidget* parent, CMotorVariablesForm& form, shell::ISession& session,
                        const shell::CAppContext& app);
    // The whole list afresh (a new range).
    void Rebuild();
    // After a poll step: the variable read, and the buttons.
    void Show();
    QTreeWidget* List() const { return m_list; }
    QComboBox* Ranges() const { return m_ranges; }
    // The value shown for variable n of the range.
    QString ValueShown(int n) const;

private:
    void ShowValue(int n);

    CMotorVariablesForm& m_form;
    PagePollButtons m_buttons;
    QCheckBox* m_hex;
    QComboBox* m_ranges;
    QTreeWidget* m_list;
    bool m_showing = false;
};

} // namespace tools::gui
