#pragma once
// The modeless Find and Replace dialog of the text views: find text (1152), replace text (1153),
// "Match whole word only" (1040), "Match case" (1041), Find Next (1), Replace (1024), Replace All
// (1025), Cancel (2). It works on the view it was opened for last (a source editor or terminal
// document, an IFindTarget) while that view exists, by the rules of textfind::CFindState.

#include "app/shell/FindReplace.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
namespace ui {
class IQuestions;
}

class CFindReplaceDlg : public QDialog {
    Q_OBJECT
public:
    // `replace`: the find-and-replace form, else find only. `questions` tells what a search found
    // or did not.
    CFindReplaceDlg(QWidget* parent, ui::IQuestions& questions, bool replace, QWidget* view);

    bool IsReplace() const { return m_isReplace; }
    QLineEdit* FindEdit() const { return m_find; }
    QLineEdit* ReplaceEdit() const { return m_replace; }

    void OnFindNext();
    void OnReplace();
    void OnReplaceAll();

    // The program's one find dialog: opens (or activates) the dialog of the kind for the view; a
    // dialog of the other kind is closed first. Null when the view is no IFindTarget.
    static CFindReplaceDlg* Open(QWidget* parent, ui::IQuestions& questions, bool replace, QWidget* view);
    static CFindReplaceDlg* Current();

private:
    int DialogFlags() const;
    textfind::IFindTarget* Target() const { return dynamic_cast<textfind::IFindTarget*>(m_view.data()); }
    void Tell(const std::string& message);

    ui::IQuestions& m_questions;
    bool m_isReplace;
    QPointer<QWidget> m_view;
    QLineEdit* m_find;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_wholeWord;
    QCheckBox* m_matchCase;
};
