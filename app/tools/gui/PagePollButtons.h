#pragma once
// The polling controls every polling page of the motor view has: Poll (checked while polling),
// Stop, Refresh and the link indicator, with their ids and tooltips, what they do, and how they
// show the page's state.

#include <QPushButton>

#include <functional>
#include <string>

class QWidget;
namespace shell {
class ISession;
}

namespace tools::gui {

class CIconButton;

struct PagePollButtons {
    QPushButton* poll = nullptr;
    QPushButton* stop = nullptr;
    QPushButton* refresh = nullptr;
    CIconButton* indicator = nullptr;

    // Poll 1168, Stop 1169, Refresh 1351 and the indicator 1355 on `parent`.
    static PagePollButtons Make(QWidget* parent);
    // The same, working a page's form: Poll starts polling, Stop stops, Refresh reads once with
    // polling paused program-wide; a port that would not open is shown in a box, and `shown`
    // brings the page up to date afterwards.
    template <class Form>
    static PagePollButtons Make(QWidget* page, Form& form, shell::ISession& session, std::function<void()> shown)
    {
        PagePollButtons b = Make(page);
        auto after = [&session, shown](const std::string& error) { Report(session, error, shown); };
        QObject::connect(b.poll, &QPushButton::clicked, page, [&form, after] { after(form.StartPolling()); });
        QObject::connect(b.stop, &QPushButton::clicked, page, [&form, after] {
            form.SetPolling(false);
            after({});
        });
        QObject::connect(b.refresh, &QPushButton::clicked, page,
                         [&form, &session, after] { after(RefreshPaused(session, [&form] { return form.Refresh(); })); });
        return b;
    }
    // Poll checked and disabled while polling, Stop enabled only then, Refresh only when not.
    void Show(bool polling, int link) const;

private:
    static void Report(shell::ISession& session, const std::string& error, const std::function<void()>& shown);
    static std::string RefreshPaused(shell::ISession& session, const std::function<std::string()>& refresh);
};

} // namespace tools::gui
