// A window never dies inside its own call: each kind of window closed under each kind of box its
// call waits in stays whole, off the screen, until the call has returned; the box ends as closed,
// a box the call opens afterwards ends at once, and the window is destroyed once the call is over.

#include "GuiFixture.h"

#include "app/framework/LongOperation.h"
#include "app/framework/gui/BusyPump.h"
#include "app/framework/gui/ClosedUnderBox.h"
#include "app/framework/gui/CommandTable.h"
#include "app/framework/gui/ModalDialog.h"
#include "app/shell/gui/OptionMsgBox.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

enum class Window { ToolWindow, DeletedLater, MdiChild, Wizard };
enum class Box { YesNoQuestion, Chooser, BusyPump, PopupMenu };

struct Round {
    const char* name;
    Window window;
    Box box;
};
void PrintTo(const Round& r, std::ostream* out) { *out << r.name; }

const Round kRounds[] = {
    {"ToolWindowUnderAQuestion", Window::ToolWindow, Box::YesNoQuestion},
    {"ToolWindowUnderAChooser", Window::ToolWindow, Box::Chooser},
    {"ToolWindowUnderTheBusyPump", Window::ToolWindow, Box::BusyPump},
    {"ToolWindowUnderItsPopupMenu", Window::ToolWindow, Box::PopupMenu},
    {"DeletedLaterUnderAQuestion", Window::DeletedLater, Box::YesNoQuestion},
    {"MdiChildUnderAQuestion", Window::MdiChild, Box::YesNoQuestion},
    {"MdiChildUnderAChooser", Window::MdiChild, Box::Chooser},
    {"WizardUnderAQuestion", Window::Wizard, Box::YesNoQuestion},
    {"WizardUnderAChooser", Window::Wizard, Box::Chooser},
};

class ClosedUnderBoxTest : public GuiTest, public ::testing::WithParamInterface<Round> {
protected:
    static bool WaitFor(const std::function<bool()>& done)
    {
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired())
            QTest::qWait(5);
        return done();
    }
    // What the call saw and did.
    struct Seen {
        bool aliveUnderTheBox = false;
        bool offTheScreen = false;
        bool markedClosed = false;
        int answer = -2;      // the box's: an IDxx, or the chooser's QDialog::DialogCode
        int nextAnswer = -2;  // the box the call opened after it
        bool endedByTheTest = false;
        bool aliveAtReturn = false;
    };

    // The box the round's call waits in, over `over`; its answer. `closeUnder` runs once it waits.
    static int Ask(Box box, QWidget* over, const std::function<void()>& closeUnder)
    {
        switch (box) {
        case Box::YesNoQuestion: {
            ui::MessageBoxRequest request;
            request.text = "Do you want to continue?";
            request.style = ui::MB_YESNO | ui::MB_ICONQUESTION;
            COptionMsgBox question(request, over);
            QTimer::singleShot(0, &question, closeUnder);
            return question.Ask().answer;
        }
        case Box::Chooser: {
            fw::ModalDialog<QFileDialog> chooser(over, QStringLiteral("Open"));
            chooser->setOption(QFileDialog::DontUseNativeDialog);
            QTimer::singleShot(0, chooser.get(), closeUnder);
            return chooser.exec();
        }
        case Box::BusyPump: {
            fw::LongOperation busy;
            bool closed = false;
            QTimer::singleShot(0, [&] {
                closeUnder();
                closed = true;
            });
            for (int i = 0; i < 2000 && !closed; ++i) {
                fw::PumpBusy();
                QThread::msleep(1);
            }
            for (int i = 0; i < 20; ++i)
                fw::PumpBusy(); // what the close posted comes under the pump as well
            return closed ? 0 : -1;
        }
        case Box::PopupMenu: { // the window's own menu; its command is the call, 1 if it ran
            int ran = 0;
            auto* menu = new QMenu(over);
            menu->addAction(QStringLiteral("Run"), [&ran] { ran = 1; });
            fw::PopUpContextMenu(menu, over->mapToGlobal(QPoint()));
            QTimer::singleShot(0, menu, [&] {
                closeUnder();
                if (QWidget* open = QApplication::activePopupWidget()) { // the user picks the command
                    QTest::keyClick(open, Qt::Key_Down);
                    QTest::keyClick(open, Qt::Key_Return);
                }
            });
            WaitFor([] { return !QApplication::activePopupWidget(); });
            return ran;
        }
        }
        return -1;
    }

    // The window's own call: a box, then a write into the window and another box.
    static void Call(QWidget* window, Box box, QWidget* boxOver, Seen& seen, const std::function<void()>& close)
    {
        const QPointer<QWidget> guard(window);
        seen.answer = Ask(box, box == Box::PopupMenu ? window : boxOver, [&] {
            close();
            // What a box's loop delivers next: the deferred deletes its events posted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            seen.aliveUnderTheBox = !guard.isNull();
            seen.offTheScreen = guard && !guard->isVisible();
            seen.markedClosed = guard && fw::ClosedUnderBox(guard);
        });
        // The call goes on in its window, as the tuner's run stores what it ran.
        window->setWindowTitle(QStringLiteral("after the box"));
        if (box != Box::BusyPump && box != Box::PopupMenu) {
            // Nobody answers it: it ends by itself, or the test ends it and says so.
            auto safety = std::make_shared<QTimer>();
            safety->setSingleShot(true);
            QObject::connect(safety.get(), &QTimer::timeout, [&seen] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    seen.endedByTheTest = true;
                    static_cast<QDialog*>(w)->done(-3);
                }
            });
            safety->start(3000);
            seen.nextAnswer = Ask(box, boxOver, [] {});
        }
        seen.aliveAtReturn = !guard.isNull();
    }
};

TEST_P(ClosedUnderBoxTest, TheWindowGoesAfterItsCall)
{
    const Round round = GetParam();
    Seen seen;
    QPointer<QWidget> window;
    QWidget host; // the MDI child's frame
    switch (round.window) {
    case Window::ToolWindow:
    case Window::DeletedLater:
        window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose, round.window == Window::ToolWindow);
        window->show();
        Call(window, round.box, nullptr, seen, [&] {
            if (round.window == Window::ToolWindow) {
                window->close();
            } else {
                window->hide();
                window->deleteLater();
            }
        });
        break;
    case Window::MdiChild: {
        auto* area = new QMdiArea(&host);
        auto* child = area->addSubWindow(new QWidget);
        child->setAttribute(Qt::WA_DeleteOnClose);
        host.show();
        child->show();
        window = child;
        Call(child->widget(), round.box, &host, seen, [&] { child->close(); });
        break;
    }
    case Window::Wizard: {
        fw::ModalDialog<QDialog> wizard(nullptr);
        window = wizard.get();
        // Its own call, from inside its exec: a box over it.
        QTimer::singleShot(0, wizard.get(), [&] { Call(window, round.box, window, seen, [&] { window->close(); }); });
        EXPECT_EQ(wizard.exec(), int(QDialog::Rejected));
        break;
    }
    }

    EXPECT_TRUE(seen.aliveUnderTheBox) << "destroyed under the box";
    EXPECT_TRUE(seen.offTheScreen) << "still on the screen";
    EXPECT_TRUE(seen.markedClosed);
    EXPECT_TRUE(seen.aliveAtReturn);
    EXPECT_FALSE(seen.endedByTheTest) << "a box opened after the close waited for an answer";
    switch (round.box) {
    case Box::YesNoQuestion:
        EXPECT_EQ(seen.answer, ui::IDNO); // as a user who closes it
        EXPECT_EQ(seen.nextAnswer, ui::IDNO);
        break;
    case Box::Chooser:
        EXPECT_EQ(seen.answer, int(QDialog::Rejected));
        EXPECT_EQ(seen.nextAnswer, int(QDialog::Rejected));
        break;
    case Box::BusyPump:
    case Box::PopupMenu:
        EXPECT_EQ(seen.answer, 0) << "its command ran in the closed window";
        break;
    }
    if (round.window != Window::Wizard) {
        EXPECT_TRUE(WaitFor([&] { return window.isNull(); })) << "not destroyed once its call was over";
    }
    // A window closed with no box waiting goes as it always did.
    QPointer<QWidget> plain = new QWidget;
    plain->setAttribute(Qt::WA_DeleteOnClose);
    plain->show();
    plain->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(plain.isNull());
}

// Boxes that are not the closed window's call's stay their asker's: a box opened after the window
// was closed (by the closer that then asks), and another window's question that asks again until
// its user says Yes, under which a window was closed (it loses one answer, never the user).
TEST(ClosedUnderBoxOthers, BoxesOfOtherCallsStayTheirUsers)
{
    const auto yesNo = [](const char* text) {
        ui::MessageBoxRequest request;
        request.text = text;
        request.style = ui::MB_YESNO | ui::MB_ICONQUESTION;
        return request;
    };
    // The user's Yes to the box that waits, once it has waited `ms`; false if none waits.
    const auto userSaysYes = [](int ms) {
        QTimer::singleShot(ms, [] {
            auto* box = qobject_cast<COptionMsgBox*>(QApplication::activeModalWidget());
            for (int i = 0; box && i < 3; ++i)
                if (box->Button(i)->isVisible() && box->Button(i)->text().remove('&') == QStringLiteral("Yes"))
                    box->Button(i)->click();
        });
    };
    const auto gone = [](const QPointer<QWidget>& w) {
        const QDeadlineTimer deadline(5000);
        while (!w.isNull() && !deadline.hasExpired())
            QTest::qWait(5);
        return w.isNull();
    };

    // Taken off the screen, then the closer asks, and the window's delete comes inside the
    // question's loop.
    QPointer<QWidget> window = new QWidget;
    window->show();
    window->hide();
    int closersAnswer = -1;
    bool keptUnderTheQuestion = false;
    {
        COptionMsgBox question(yesNo("Do you want to detect the motors?"));
        QTimer::singleShot(50, &question, [&] {
            window->deleteLater();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            keptUnderTheQuestion = fw::ClosedUnderBox(window);
        });
        userSaysYes(300);
        closersAnswer = question.Ask().answer;
    }
    EXPECT_TRUE(keptUnderTheQuestion);
    EXPECT_TRUE(gone(window));
    EXPECT_EQ(closersAnswer, ui::IDYES) << "the closer's own question was ended for the user";

    // Another window's call asks until it is told Yes; a window is closed under its first box.
    window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    int asked = 0;
    int answer = ui::IDNO;
    for (; answer != ui::IDYES && asked < 10; ++asked) {
        COptionMsgBox box(yesNo("Do you want to close the other window?"));
        if (asked == 0)
            QTimer::singleShot(0, &box, [&] { window->close(); });
        else
            userSaysYes(300);
        answer = box.Ask().answer;
    }
    EXPECT_EQ(answer, ui::IDYES);
    EXPECT_LE(asked, 3) << "the asker's boxes went on ending by themselves";
    EXPECT_TRUE(gone(window));
}

INSTANTIATE_TEST_SUITE_P(EachWindowAndBox, ClosedUnderBoxTest, ::testing::ValuesIn(kRounds),
                         [](const ::testing::TestParamInfo<Round>& info) { return std::string(info.param.name); });

} // namespace
