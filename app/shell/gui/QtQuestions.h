#pragma once
// The question seam on the real dialogs: the remembered-answer box, the choice box, the motor-IP
// prompt and the download-done box. Remembering is OptionMessageBox's; these only ask.

#include "core/ui/Questions.h"

#include <QPointer>

class QWidget;
namespace shell {
class CAppContext;
}

namespace bridge {

class QtQuestions : public ui::IQuestions {
public:
    explicit QtQuestions(QWidget* parent = nullptr) : m_parent(parent) {}

    ui::MessageBoxReply AskMessageBox(const ui::MessageBoxRequest& request) override;
    ui::ChoiceReply AskChoice(const ui::ChoiceRequest& request) override;
    std::optional<std::string> AskMotorIP(const ui::MotorIPRequest& request) override;
    ui::DownloadDoneReply AskDownloadDone() override;
    void ShowHelpTopic(std::string_view topic) override;

    void SetParent(QWidget* parent) { m_parent = parent; }
    // Where the pages of the guide and a choice box's Help topic open (none: they do not).
    void SetHelp(const shell::CAppContext* app) { m_app = app; }

private:
    // The window a box is put over: the active modal dialog (the please-wait dialog), else the
    // parent given.
    QWidget* Owner() const;

    QPointer<QWidget> m_parent;
    const shell::CAppContext* m_app = nullptr;
};

} // namespace bridge
