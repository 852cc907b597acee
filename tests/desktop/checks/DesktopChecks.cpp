// VQX on a real desktop: the real program (its start-up, session and simulated motors, as in the
// journeys) on the X11 platform under a real window manager, each test on its own display
// (scripts/desktop-session). What the window manager does and what real clicks and keys reach is
// read back from the X server: tool windows stay above the main window that owns them, questions
// come one at a time, F1 opens each dialog's page, dialogs open centred over their opener, help
// comes above the window the user works in, minimising a tool window takes it alone off the
// screen, the main window keeps its placement and comes back with its title bar on the screen, as
// do the monitor windows a project reopens; `make run`'s Quintaloc is verified by real input alone
// and its chain answers after.

#include "tests/desktop/checks/XServer.h"
#include "tests/journeys/JourneyRig.h"

#include "app/framework/LongOperation.h"
#include "app/project/gui/DifferentSettingsDlg.h"
#include "app/setup/gui/CommWizardDlg.h"
#include "app/framework/gui/DocTemplates.h"
#include "app/framework/gui/HelpPages.h"
#include "app/shell/gui/OptionMsgBox.h"
#include "app/shell/gui/PageDlg.h"
#include "app/shell/gui/WaitDlg.h"
#include "app/tools/ChartView.h"
#include "app/tools/MonitorForm.h"
#include "app/tools/PlaygroundForm.h"
#include "platform/text/FieldCheck.h"
#include "app/tools/ChartSettings.h"
#include "app/tools/PlaygroundPages.h"
#include "app/tools/gui/ChartSettingsDlg.h"
#include "app/tools/gui/ChartViewDlg.h"
#include "app/tools/gui/MonitorDlg.h"
#include "app/tools/gui/MotorViewDlg.h"
#include "app/tools/gui/PlaygroundDlg.h"
#include "app/tools/gui/WatchItemDlg.h"
#include "app/tuning/gui/LockupWizardDlg.h"
#include "app/tuning/CalibrationWizard.h"
#include "app/tuning/gui/CalibrationWizardDlg.h"
#include "app/project/gui/ConfigBar.h"
#include "app/frame/gui/ProjectSession.h"
#include "app/tuning/TuningPages.h"
#include "app/tuning/gui/TunerDlg.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProcess>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTextBrowser>
#include <QWindowStateChangeEvent>

#include <sys/socket.h>
#include <sys/un.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

namespace {

using desktop::XId;

class DesktopChecks : public Journey {
public:
    void SetUp() override
    {
        Journey::SetUp();
        ASSERT_TRUE(x.Connected()) << "no X server (run under scripts/desktop-session)";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    // The chart's sampling stopped and its samples dropped: the program then ends without asking.
    void TearDown() override
    {
        if (frame)
            if (CChartViewDlg* chart = Chart()) {
                chart->Action(chartview::ID_STOP)->trigger();
                chart->Form().ClearModified();
            }
        Journey::TearDown();
    }
    static void DeclineBox(QWidget* w) { Decline(w); }
    // VQX started and its main window on the screen, where the program and the server agree it is
    // (the rig resizes it as soon as it is shown; the window manager's answers come after).
    bool StartOnDesktop()
    {
        JourneyStart start;
        start.projectMotors = 3;
        if (!Start(start) || !Shown(frame))
            return false;
        // Both sides at the size the rig gave it: agreeing on the first mapping's size is not
        // enough, the resize may still be on its way to the window manager.
        auto agree = [&] {
            return frame->size() == QSize(1100, 800) && x.Geometry(Id(frame)).size() == QSize(1100, 800) &&
                   frame->frameGeometry() == x.Frame(Id(frame)) && frame->geometry() == x.Geometry(Id(frame));
        };
        // A size the window manager answered for the window's first mapping can overtake the
        // rig's resize, and the program then holds the old size: mapped again at the size it
        // holds, both sides start from the same geometry.
        for (int tries = 0; tries < 3 && !WaitFor(agree, 2000); ++tries) {
            frame->hide();
            WaitFor([&] { return !x.Viewable(Id(frame)); }, 3000);
            frame->resize(1100, 800);
            frame->show();
            Shown(frame);
        }
        if (!agree()) {
            const QRect q = frame->frameGeometry(), s = x.Frame(Id(frame));
            std::cout << "[ desktop ] the main window is at " << q.x() << "," << q.y() << " " << q.width() << "x" << q.height()
                          << " for the program, at " << s.x() << "," << s.y() << " " << s.width() << "x" << s.height()
                          << " on the server\n";
        }
        return true;
    }
    static XId Id(const QWidget* w) { return w->window()->winId(); }
    static constexpr int kNormal = 1, kIconic = 3; // WM_STATE
    // Mapped by the window manager (shown on the screen).
    bool Shown(const QWidget* w, int ms = 10000) { return WaitFor([&] { return x.Viewable(Id(w)); }, ms); }
    // A point of a widget on the screen, from where the server has its window.
    QPoint OnScreen(const QWidget* w, QPoint local) const
    {
        return x.Geometry(Id(w)).topLeft() + w->mapTo(w->window(), local);
    }
    void ClickOn(const QWidget* w, QPoint local)
    {
        x.Click(OnScreen(w, local));
        QTest::qWait(150);
    }
    void ClickOn(const QWidget* w) { ClickOn(w, w->rect().center()); }
    // The window's title bar, clicked: the window manager raises it and gives it the keyboard.
    void ClickTitle(const QWidget* w)
    {
        const QRect client = x.Geometry(Id(w)), frame = x.Frame(Id(w));
        x.Click({client.center().x(), (frame.top() + client.top()) / 2});
        QTest::qWait(150);
    }
    // The window has the keyboard (the window manager gave it on mapping, else its title clicked).
    bool Focus(QWidget* w)
    {
        if (WaitFor([&] { return QApplication::activeWindow() == w->window(); }, 2000))
            return true;
        ClickTitle(w);
        return WaitFor([&] { return QApplication::activeWindow() == w->window(); }, 5000);
    }
    // Index in the window manager's stacking order (bottom 0); -1 when not managed.
    int Level(const QWidget* w) const
    {
        const std::vector<XId> s = x.Stacking();
        const auto at = std::find(s.begin(), s.end(), Id(w));
        return at == s.end() ? -1 : int(at - s.begin());
    }

    // ---- the tool windows ----
    tuning::gui::CTunerDlg* Tuner() const { return dynamic_cast<tuning::gui::CTunerDlg*>(frame->Tuner()); }
    CChartViewDlg* Chart() const { return dynamic_cast<CChartViewDlg*>(frame->ChartView()); }
    tools::gui::CPlaygroundDlg* Playground() const { return dynamic_cast<tools::gui::CPlaygroundDlg*>(frame->Playground()); }
    CMonitorDlg* Monitor() const { return dynamic_cast<CMonitorDlg*>(frame->MonitorWindow(0)); }
    CMotorViewDlg* View() const { return dynamic_cast<CMotorViewDlg*>(frame->MotorView(0)); }
    // The monitor's Save, its file chooser answered with `path`.
    void SaveMonitorTo(const std::string& path)
    {
        WhenModal([path](QWidget* w) {
            if (auto* chooser = qobject_cast<QFileDialog*>(w)) {
                chooser->selectFile(QString::fromStdString(path));
                QMetaObject::invokeMethod(chooser, "accept", Qt::DirectConnection);
            } else {
                ADD_FAILURE() << "not a file chooser: " << Name(w);
                w->close();
            }
        });
        Monitor()->RunCommand(tools::monitor::ID_WATCH_SAVE);
    }
    // The tuner on motor 1, a monitor, the chart sampling the velocity of motor 2, the motor view
    // of motor 2 and the playground: every tool window open and shown.
    std::vector<QWidget*> OpenEveryToolWindow()
    {
        EXPECT_TRUE(TypeAndWait("1RP", "0"));
        EXPECT_TRUE(Command(cmd::ID_TUNER));
        EXPECT_TRUE(TypeAndWait("2RP", "0"));
        EXPECT_TRUE(Command(cmd::ID_NEW_MONITOR));
        EXPECT_TRUE(Command(cmd::ID_CHART_VIEW));
        if (CChartViewDlg* chart = Chart()) {
            AddPredefinedItem(QStringLiteral("Velocity"));
            chart->Action(chartview::ID_ADD_ITEM)->trigger();
            if (!chart->Form().Sampling())
                chart->Action(chartview::ID_START)->trigger();
            EXPECT_TRUE(chart->Form().Sampling());
        }
        AnswerSelectMotor(2);
        EXPECT_TRUE(Command(cmd::ID_MOTOR_VIEW));
        EXPECT_TRUE(Command(cmd::ID_PLAYGROUND));
        std::vector<QWidget*> windows = {Tuner(), Monitor(), Chart(), View(), Playground()};
        for (QWidget* w : windows) {
            EXPECT_NE(w, nullptr);
            if (!w)
                return {};
            EXPECT_TRUE(Shown(w)) << w->windowTitle().toStdString();
        }
        return windows;
    }

    // ---- modal boxes, as the server shows them ----
    // What a box is, for a report: its question's text, or its kind.
    static std::string Name(const QWidget* w)
    {
        if (qobject_cast<const CSelectMotorDlg*>(w))
            return "Select Motor";
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("1069")); label && qobject_cast<const COptionMsgBox*>(w))
            return label->text().toStdString();
        return w->windowTitle().toStdString();
    }
    // The modal windows the server shows now (the please-wait box is no question), by name.
    std::vector<std::string> ModalBoxesShown() const
    {
        std::map<XId, const QWidget*> ours;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->internalWinId())
                ours[w->internalWinId()] = w;
        std::vector<std::string> out;
        for (XId id : x.Stacking()) {
            const auto w = ours.find(id);
            if (w != ours.end() && !qobject_cast<const CWaitDlg*>(w->second) && x.Viewable(id) && x.Modal(id))
                out.push_back(Name(w->second));
        }
        return out;
    }

    // A field's text replaced as the user does it: a click into it, Ctrl+A, the keys.
    void TypeInto(const QWidget* field, const std::string& text)
    {
        ClickOn(field);
        x.Key("a", {"Control_L"});
        for (char c : text)
            x.Key(c == '-' ? "minus" : c == '.' ? "period" : std::string(1, c));
        QTest::qWait(150);
    }
    // The box a real click on `button` brings: its text, answered by a real click on its OK.
    std::string BoxAfterClickOn(const QWidget* button)
    {
        std::string text;
        AnswerWindow<COptionMsgBox>(
            [&](COptionMsgBox* box) {
                text = Name(box);
                Shown(box);
                for (QPushButton* b : box->findChildren<QPushButton*>())
                    if (b->isVisible() && layoutcheck::Plain(b->text()).compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0) {
                        ClickOn(b);
                        return;
                    }
                ADD_FAILURE() << "no OK on \"" << text << "\"";
                Decline(box);
            },
            QStringLiteral("refused-value"));
        ClickOn(button);
        WaitFor([&] { return !text.empty(); }, 20000);
        return text;
    }

    // The program's own connections to the X server Qt runs on, but Qt's and these checks': the
    // minimise watcher's (tool windows minimised alone).
    std::vector<int> OtherConnectionsToQtsServer() const
    {
        auto peer = [](int fd) {
            sockaddr_un a{};
            socklen_t n = sizeof a;
            if (getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0 || a.sun_family != AF_UNIX ||
                n <= offsetof(sockaddr_un, sun_path))
                return std::string();
            return std::string(a.sun_path, n - offsetof(sockaddr_un, sun_path));
        };
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        const int qt = x11 ? xcb_get_file_descriptor(x11->connection()) : -1;
        const std::string server = qt >= 0 ? peer(qt) : std::string();
        std::vector<int> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            const int fd = std::atoi(e.path().filename().c_str());
            if (fd != qt && fd != x.Socket() && !server.empty() && peer(fd) == server)
                out.push_back(fd);
        }
        return out;
    }

    desktop::XServer x;
};

// Watches the server while a project changes: every box that shows, in the order they came, and
// any moment two were shown at once. Answers each box with a real click on the button its rule
// names (a rule's text is part of the box's name; no button: the check works in that window
// itself); a box without a rule fails the check.
class BoxWatch {
public:
    BoxWatch(DesktopChecks& test, std::vector<std::pair<std::string, QString>> rules)
        : m_test(test), m_rules(std::move(rules))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(15);
    }
    std::vector<std::string> seen;
    std::vector<std::string> together; // what was shown at once, when more than one box was
    // Where the first box whose name holds `text` came (-1: it never came).
    int At(const std::string& text) const
    {
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i].find(text) != std::string::npos)
                return int(i);
        return -1;
    }

private:
    void Look()
    {
        const std::vector<std::string> shown = m_test.ModalBoxesShown();
        if (shown.size() > 1 && together.empty()) {
            for (const std::string& s : shown)
                together.push_back(s);
        }
        QWidget* top = QApplication::activeModalWidget();
        if (!top || qobject_cast<CWaitDlg*>(top) || qobject_cast<QFileDialog*>(top) || !m_test.x.Viewable(top->winId()))
            return;
        const std::string name = DesktopChecks::Name(top);
        for (const auto& [box, answered] : m_answered)
            if (box == top && answered == name)
                return; // clicked already, still closing
        seen.push_back(name);
        m_answered.emplace_back(top, name);
        for (const auto& [text, button] : m_rules)
            if (name.find(text) != std::string::npos) {
                if (button.isEmpty())
                    return; // a window the check works in itself
                for (QPushButton* b : top->findChildren<QPushButton*>())
                    if (b->isVisible() && layoutcheck::Plain(b->text()).compare(button, Qt::CaseInsensitive) == 0) {
                        // Let the window manager place and show it before the click.
                        QTimer::singleShot(100, b, [this, b] { m_test.x.Click(m_test.OnScreen(b, b->rect().center())); });
                        return;
                    }
                ADD_FAILURE() << "no button " << button.toStdString() << " on \"" << name << "\"";
            }
        ADD_FAILURE() << "an unexpected box \"" << name << "\"";
        QTimer::singleShot(0, top, [target = QPointer<QWidget>(top)] { DesktopChecks::DeclineBox(target); });
    }
    DesktopChecks& m_test;
    std::vector<std::pair<std::string, QString>> m_rules;
    std::vector<std::pair<QPointer<QWidget>, std::string>> m_answered;
    QTimer m_timer;
};

} // namespace

// Every tool window and the dialogs opened from them are owned by the main window on the server:
// the window manager keeps them above it whatever the user clicks in the main window.
TEST_F(DesktopChecks, ToolWindowsAndDialogsStayAboveTheMainWindowTheyBelongTo)
{
    ASSERT_TRUE(StartOnDesktop());
    const std::vector<QWidget*> tools = OpenEveryToolWindow();
    ASSERT_EQ(tools.size(), 5u);
    // Over the main window's right edge, clear of its menu bar, terminal and the work area's corner.
    const QRect main = x.Frame(Id(frame));
    for (size_t i = 0; i < tools.size(); ++i)
        tools[i]->move(main.right() - 160 + int(i) * 20, main.top() + 80 + int(i) * 30);
    QTest::qWait(300);
    for (QWidget* w : tools)
        EXPECT_EQ(x.TransientFor(Id(w)), Id(frame)) << w->windowTitle().toStdString() << " is not owned by the main window";

    // A dialog of the main window, and one of a tool window (the monitor's new item).
    AnswerWindow<CPageDlg>(
        [&](CPageDlg* d) {
            EXPECT_TRUE(Shown(d));
            EXPECT_EQ(x.TransientFor(Id(d)), Id(frame)) << "Communication Settings";
            Decline(d);
        },
        QStringLiteral("settings"));
    ASSERT_TRUE(Command(cmd::ID_COMM_SETTINGS));
    Answer([&](QWidget* d) {
        EXPECT_TRUE(Shown(d));
        const XId owner = x.TransientFor(Id(d));
        EXPECT_TRUE(owner == Id(Monitor()) || owner == Id(frame)) << "the monitor's item dialog is owned by " << owner;
        Decline(d);
    });
    Monitor()->RunCommand(tools::monitor::ID_WATCH_ADD);

    // Real clicks in the main window: its File menu (closed again by Escape), the terminal's
    // command line, its work area. The main window takes them, the tool windows stay above it.
    auto everyToolAbove = [&](const char* after) {
        QTest::qWait(300); // the window manager restacks
        const int main = Level(frame);
        ASSERT_GE(main, 0);
        for (QWidget* w : tools)
            EXPECT_GT(Level(w), main) << w->windowTitle().toStdString() << " sank below the main window after " << after;
    };
    QMenuBar* bar = frame->menuBar();
    ClickOn(bar, bar->actionGeometry(bar->actions().front()).center());
    EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) << "the File menu did not open";
    everyToolAbove("a click on the menu bar");
    x.Key("Escape");
    x.Key("Escape");
    EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    ClickOn(Terminal().CommandEdit());
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Terminal().CommandEdit(); }))
        << "the click did not reach the terminal";
    everyToolAbove("a click in the terminal");
    ClickOn(frame->MdiArea(), {10, 10});
    everyToolAbove("a click in the work area");
}

// A project change under every tool window: File > Close Project, then (the project open again
// from Recent Projects, the main window on the screen and the motor view minimised as saved)
// File > New Project. One box at a time is shown, and the windows' own questions (the tuner's
// Select Motor, the chart's polling error) come only after the change's own questions.
TEST_F(DesktopChecks, OneQuestionAtATimeWhileTheProjectChangesUnderEveryToolWindow)
{
    ASSERT_TRUE(StartOnDesktop());
    answersDialog = [](QWidget* w) { return !qobject_cast<QFileDialog*>(w); };
    ASSERT_TRUE(Shown(frame));
    const std::vector<std::pair<std::string, QString>> rules = {
        {"Do you want to save changes to the current project?", "No"},
        {"Do you want VQX to automatically detect the motors?", "No"},
        {"New Project", "OK"},
        {"Select Motor", "Cancel"},
        {"Do you want to close the Tuning Window?", "Yes"},
        {"Polling of chart items stopped.", "OK"},
    };
    const std::vector<std::string> windowsAsk = {"Select Motor", "Do you want to close the Tuning Window?",
                                                 "Polling of chart items stopped."};
    auto check = [&](BoxWatch& watch, const std::vector<std::string>& changeAsks) {
        EXPECT_TRUE(watch.together.empty()) << "shown at once: " << ::testing::PrintToString(watch.together);
        int lastOfChange = -1, firstOfWindows = int(watch.seen.size());
        for (const std::string& q : changeAsks)
            lastOfChange = std::max(lastOfChange, watch.At(q));
        for (const std::string& q : windowsAsk)
            if (const int at = watch.At(q); at >= 0)
                firstOfWindows = std::min(firstOfWindows, at);
        EXPECT_LT(lastOfChange, firstOfWindows) << ::testing::PrintToString(watch.seen);
        EXPECT_GE(watch.At("Select Motor"), 0) << "the tuner did not ask: " << ::testing::PrintToString(watch.seen);
    };

    ASSERT_EQ(OpenEveryToolWindow().size(), 5u);
    // The project saved with its motor view and its monitor (kept in a file) minimised.
    const std::string monitorFile = dir / "minimised.mon";
    SaveMonitorTo(monitorFile);
    ASSERT_TRUE(std::filesystem::exists(monitorFile));
    for (QWidget* w : {static_cast<QWidget*>(View()), static_cast<QWidget*>(Monitor())}) {
        // Minimised while the user works in it.
        w->raise();
        w->activateWindow();
        ASSERT_TRUE(Focus(w)) << w->windowTitle().toStdString();
        w->showMinimized();
        ASSERT_TRUE(WaitFor([&] { return x.State(Id(w)) == kIconic && x.State(Id(frame)) == kNormal; }, 5000));
    }
    ASSERT_TRUE(Command(cmd::ID_SAVE_PROJECT));
    {
        BoxWatch watch(*this, rules);
        ASSERT_TRUE(Command(cmd::ID_CLOSE_PROJECT));
        EXPECT_TRUE(WaitFor([&] { return Tuner() == nullptr; }, 30000)) << ::testing::PrintToString(watch.seen);
        QTest::qWait(300);
        check(watch, {"Do you want to save changes to the current project?"});
    }
    // The close leaves the monitor window open: closed by hand, it comes back with the project.
    Monitor()->close();
    ASSERT_TRUE(WaitFor([&] { return Monitor() == nullptr; }));

    // File > Recent Projects > the project: the main window comes up on the screen, the motor view
    // and the monitor minimised as they were saved, the windows the close left open beside the
    // main window.
    {
        BoxWatch watch(*this, rules);
        Q_EMIT frame->menuBar()->findChild<QMenu*>(QStringLiteral("File"))->aboutToShow(); // lists the projects
        // The main window never leaves the screen meanwhile, not even for a moment.
        struct Minimises : QObject {
            int count = 0;
            bool eventFilter(QObject* w, QEvent* e) override
            {
                count += e->type() == QEvent::WindowStateChange && static_cast<QWidget*>(w)->isMinimized();
                return false;
            }
        } minimises;
        frame->installEventFilter(&minimises);
        // On a loaded machine: the program comes back to its events seconds after it restored
        // the windows, and the window manager's answers come only then.
        ASSERT_TRUE(Enabled(cmd::ID_RECENT_PROJECT_FIRST));
        Action(cmd::ID_RECENT_PROJECT_FIRST)->trigger();
        QThread::sleep(4);
        ASSERT_TRUE(WaitFor([&] { return !app->Session()->Project().isDefault; }));
        const auto asSaved = [&] {
            return View() && x.State(Id(View())) == kIconic && Monitor() && x.State(Id(Monitor())) == kIconic &&
                   x.Viewable(Id(frame)) && x.State(Id(frame)) == kNormal && !frame->isMinimized() &&
                   x.Viewable(Id(Chart())) && x.Viewable(Id(Playground()));
        };
        EXPECT_TRUE(WaitFor(asSaved, 5000)) << "main window " << x.State(Id(frame)) << ", motor view "
                                             << (View() ? x.State(Id(View())) : -1) << ", monitor "
                                             << (Monitor() ? x.State(Id(Monitor())) : -1);
        QTest::qWait(500); // the window manager settled
        EXPECT_TRUE(asSaved());
        frame->removeEventFilter(&minimises);
        EXPECT_EQ(minimises.count, 0) << "the main window was minimised";
        EXPECT_TRUE(watch.together.empty()) << ::testing::PrintToString(watch.together);
    }
    EXPECT_TRUE(TypeAndWait("1RP", "0"));
    ASSERT_TRUE(Command(cmd::ID_TUNER));
    ASSERT_NE(Tuner(), nullptr);
    ASSERT_TRUE(Shown(Tuner()));
    {
        BoxWatch watch(*this, rules);
        ASSERT_TRUE(Command(cmd::ID_NEW_PROJECT));
        EXPECT_TRUE(WaitFor([&] { return Tuner() == nullptr; }, 30000)) << ::testing::PrintToString(watch.seen);
        QTest::qWait(300);
        check(watch, {"New Project", "Do you want VQX to automatically detect the motors?"});
        EXPECT_GE(watch.At("Do you want VQX to automatically detect the motors?"), 0);
    }
}

// F1 pressed as a real key on every page of the page dialogs and wizards opens the topic that
// page's Help button opens.
TEST_F(DesktopChecks, F1OnEveryDialogAndWizardPageOpensThatPagesTopic)
{
    ASSERT_TRUE(StartOnDesktop());
    // The topic F1 opens in `dialog` now, and the one its Help button opens.
    auto f1AndHelp = [&](QDialog* dialog) -> std::pair<std::string, std::string> {
        EXPECT_TRUE(Shown(dialog));
        EXPECT_TRUE(Focus(dialog)) << dialog->windowTitle().toStdString() << " did not get the keyboard";
        desktop.helpPages.clear();
        x.Key("F1");
        WaitFor([&] { return !desktop.helpPages.empty(); }, 3000);
        // The page and its anchor, as the guide is opened at them.
        auto opened = [&] {
            if (desktop.helpPages.empty())
                return std::string();
            const auto& [file, anchor] = desktop.helpPages.back();
            return anchor.empty() ? file : file + "#" + anchor;
        };
        const std::string pressed = opened();
        desktop.helpPages.clear();
        QPushButton* help = dialog->findChild<QPushButton*>(QStringLiteral("57670"));
        if (!help)
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->isVisible() && layoutcheck::Plain(b->text()) == QStringLiteral("Help"))
                    help = b;
        if (help)
            help->click();
        const std::string clicked = opened();
        return {pressed, clicked};
    };
    auto expectPage = [&](QDialog* dialog, const std::string& what, const std::string& page = {}) {
        const auto [pressed, clicked] = f1AndHelp(dialog);
        EXPECT_FALSE(pressed.empty()) << "F1 opened nothing on " << what;
        EXPECT_EQ(pressed, clicked) << what;
        if (!page.empty()) {
            EXPECT_TRUE(pressed.size() >= page.size() && pressed.compare(pressed.size() - page.size(), page.size(), page) == 0)
                << what << ": " << pressed;
        }
    };
    // Every page of a page dialog, picked by a real click on its tab (or its entry in the list).
    auto everyPage = [&](CPageDlg* d, const std::string& what) {
        const int pages = d->m_bListStyle ? d->List()->count() : d->Tabs()->count();
        EXPECT_GT(pages, 0) << what;
        for (int i = 0; i < pages; ++i) {
            if (d->m_bListStyle)
                ClickOn(d->List()->viewport(), d->List()->visualItemRect(d->List()->item(i)).center());
            else
                ClickOn(d->Tabs(), d->Tabs()->tabRect(i).center());
            EXPECT_TRUE(WaitFor([&] { return d->CurrentPage() == i + 1; })) << what << ": the click did not pick page " << i + 1;
            expectPage(d, what + " page " + std::to_string(i + 1));
        }
        Decline(d);
    };

    AnswerWindow<CPageDlg>([&](CPageDlg* d) { everyPage(d, "Options"); }, QStringLiteral("options"));
    ASSERT_TRUE(Command(cmd::ID_OPTIONS));
    AnswerWindow<CPageDlg>([&](CPageDlg* d) { everyPage(d, "Communication Settings"); }, QStringLiteral("settings"));
    ASSERT_TRUE(Command(cmd::ID_COMM_SETTINGS));
    AnswerWindow<CPageDlg>([&](CPageDlg* d) { everyPage(d, "New Project"); }, QStringLiteral("new-project"));
    ASSERT_TRUE(Command(cmd::ID_NEW_PROJECT));

    // The setup wizard: its welcome page and, a real click on Continue later, its ports page.
    AnswerWindow<CCommWizardDlg>(
        [&](CCommWizardDlg* d) {
            expectPage(d, "setup wizard welcome", "CommunicationWizard.htm#Welcome");
            ClickOn(d->findChild<QPushButton*>(QStringLiteral("1147")));
            EXPECT_TRUE(WaitFor([&] { return d->CurrentPage() == 2; }));
            expectPage(d, "setup wizard ports", "CommunicationWizard.htm#Ports");
            Decline(d);
        },
        QStringLiteral("wizard"));
    ASSERT_TRUE(Command(cmd::ID_COMM_WIZARD));
    AnswerWindow<tuning::gui::CLockupWizardDlg>(
        [&](tuning::gui::CLockupWizardDlg* d) {
            expectPage(d, "lock-up wizard", "185.htm");
            Decline(d);
        },
        QStringLiteral("lockup"));
    ASSERT_TRUE(Command(cmd::ID_LOCKUP_WIZARD));

    // A dialog of a tool window: the monitor's new item.
    ASSERT_TRUE(Command(cmd::ID_NEW_MONITOR));
    ASSERT_NE(Monitor(), nullptr);
    AnswerWindow<CWatchItemDlg>(
        [&](CWatchItemDlg* d) {
            expectPage(d, "monitor item", "NewMonitorItem.htm");
            Decline(d);
        },
        QStringLiteral("item"));
    Monitor()->RunCommand(tools::monitor::ID_WATCH_ADD);
}

// Dialogs and please-wait boxes open centred over the window that opened them: the main window's
// over it, a tool window's over that window, wherever the window stands on the screen.
TEST_F(DesktopChecks, DialogsAndProgressBoxesOpenCentredOverTheWindowThatOpenedThem)
{
    ASSERT_TRUE(StartOnDesktop());
    // The window manager may nudge a window: a margin of a title bar's height.
    constexpr int kNudge = 40;
    auto centredOver = [&](QWidget* box, QWidget* owner, const std::string& what) {
        if (!Shown(box)) {
            ADD_FAILURE() << what << " was not shown";
            return;
        }
        // Where it came on the screen, and where the window manager has it once it stays there:
        // both over the centre (it is not moved there after a first frame elsewhere).
        const QRect first = x.Frame(Id(box));
        const QPoint firstOff = first.center() - x.Frame(Id(owner)).center();
        EXPECT_TRUE(std::abs(firstOff.x()) <= kNudge && std::abs(firstOff.y()) <= kNudge)
            << what << " came at " << first.x() << "," << first.y() << " " << first.width() << "x" << first.height();
        QRect b = first;
        for (int tries = 0; tries < 50; ++tries) {
            QTest::qWait(100);
            const QRect now = x.Frame(Id(box));
            if (now == b)
                break;
            b = now;
        }
        const QRect o = x.Frame(Id(owner));
        const QPoint off = b.center() - o.center();
        if (std::abs(off.x()) > kNudge || std::abs(off.y()) > kNudge) {
            const QRect qb = box->frameGeometry(), qo = owner->frameGeometry();
            std::cout << "[ desktop ] Qt has " << what << " at " << qb.x() << "," << qb.y() << " " << qb.width() << "x"
                      << qb.height() << " over " << qo.x() << "," << qo.y() << " " << qo.width() << "x" << qo.height()
                      << "\n";
        }
        EXPECT_LE(std::abs(off.x()), kNudge) << what << " at " << b.x() << "," << b.y() << " " << b.width() << "x"
                                             << b.height() << " over " << o.x() << "," << o.y() << " " << o.width()
                                             << "x" << o.height();
        EXPECT_LE(std::abs(off.y()), kNudge) << what << " at " << b.x() << "," << b.y() << " " << b.width() << "x"
                                             << b.height() << " over " << o.x() << "," << o.y() << " " << o.width()
                                             << "x" << o.height();
    };
    // The please-wait box of a long operation, while it is shown (the operation pumps events).
    auto watchWaitBox = [&](QWidget* owner, const std::string& what) {
        auto* timer = new QTimer(frame);
        auto done = std::make_shared<bool>(false);
        QObject::connect(timer, &QTimer::timeout, timer, [=, this] {
            if (*done)
                return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<CWaitDlg*>(w) && w->isVisible() && x.Viewable(Id(w))) {
                    *done = true;
                    centredOver(w, owner, what);
                    return;
                }
        });
        timer->start(20);
        return done;
    };

    // The main window's page dialogs, each as its command opens it.
    struct PageDialog {
        int command;
        const char* snapshot;
        const char* what;
    };
    for (const PageDialog& page : {PageDialog{cmd::ID_COMM_SETTINGS, "settings", "Communication Settings"},
                                   PageDialog{cmd::ID_OPTIONS, "options", "Options"},
                                   PageDialog{cmd::ID_NEW_PROJECT, "new-project", "New Project"}}) {
        AnswerWindow<CPageDlg>(
            [&](CPageDlg* d) {
                centredOver(d, frame, page.what);
                Decline(d);
            },
            QString::fromLatin1(page.snapshot));
        ASSERT_TRUE(Command(page.command)) << page.what;
    }

    AutoAnswer("The operation finished successfully.", "OK");
    AutoAnswer("One or more Errors/Warnings were detected during the operation.", "OK");
    AnswerWindow<CDifferentSettingsDlg>([](CDifferentSettingsDlg* d) { Click(d, 1); }, QStringLiteral("different"), 60000,
                                        false);
    auto frameWait = watchWaitBox(frame, "the main window's please-wait box (Find Motors)");
    ASSERT_TRUE(Command(cmd::ID_FIND_MOTORS));
    EXPECT_TRUE(WaitFor([&] { return *frameWait; }, 60000)) << "no please-wait box came";
    EXPECT_TRUE(WaitFor([] { return !fw::LongOperation::Active(); }, 60000));

    // A tool window away from the main window's centre: its dialogs and boxes come over it.
    ASSERT_TRUE(Command(cmd::ID_NEW_MONITOR));
    CMonitorDlg* mon = Monitor();
    ASSERT_NE(mon, nullptr);
    ASSERT_TRUE(Shown(mon));
    mon->move(x.Frame(Id(frame)).topLeft() + QPoint(40, 120));
    QTest::qWait(300);
    // Its Delete with no item chosen: the box that says so (a real click on the window first,
    // as the user works in it).
    ClickTitle(mon);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == mon; }));
    AnswerWindow<COptionMsgBox>(
        [&](COptionMsgBox* d) {
            centredOver(d, mon, "the monitor's box");
            Decline(d);
        },
        QStringLiteral("monitor-box"));
    mon->RunCommand(tools::monitor::ID_WATCH_DELETE);

    ASSERT_TRUE(Command(cmd::ID_PLAYGROUND));
    tools::gui::CPlaygroundDlg* pg = Playground();
    ASSERT_NE(pg, nullptr);
    ASSERT_TRUE(Shown(pg));
    pg->move(x.Frame(Id(frame)).topLeft() + QPoint(60, 60));
    QTest::qWait(300);
    ASSERT_TRUE(ChooseChainPort(pg));
    ClickTitle(pg);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == pg; }));
    auto pgWait = watchWaitBox(pg, "the playground's detection box");
    AnswerWindow<CDifferentSettingsDlg>([](CDifferentSettingsDlg* d) { Click(d, 1); }, QStringLiteral("different"), 60000,
                                        false);
    // Its result comes after the please-wait box went and before the playground is active again:
    // over the playground still, not over the main window.
    StopAutoAnswer("The operation finished successfully.");
    AnswerWindow<COptionMsgBox>(
        [&](COptionMsgBox* d) {
            centredOver(d, pg, "the playground's detection result");
            Decline(d);
        },
        QStringLiteral("detection-result"));
    ClickOn(pg->findChild<QPushButton*>(QString::number(tools::pg::kDetect)));
    EXPECT_TRUE(WaitFor([&] { return *pgWait; }, 60000)) << "no detection box came";
    EXPECT_TRUE(WaitFor([] { return !fw::LongOperation::Active(); }, 60000));
}

// The help window comes up above the window the user works in and takes the keyboard: above the
// main window from it, above a tool window's dialog and above Options while they wait (help had
// been opened from the main window before), where it is used and closed, by its Close button and
// by the window manager's close, while the dialog still waits.
TEST_F(DesktopChecks, HelpComesAboveTheWindowTheUserWorksInAndIsClosedWhileADialogWaits)
{
    ASSERT_TRUE(StartOnDesktop());
    desktop.helpWindow = true;
    auto viewer = [&]() -> QWidget* { return desktop.HelpViewer(); };
    // F1 in `w` (a real key, `w` given the keyboard first): the help window shown over it, active.
    auto f1 = [&](QWidget* w, const std::string& what) {
        EXPECT_TRUE(Focus(w)) << what << " did not get the keyboard";
        desktop.helpPages.clear();
        x.Key("F1");
        if (!WaitFor([&] { return !desktop.helpPages.empty() && viewer() && viewer()->isVisible() && x.Viewable(Id(viewer())); },
                     5000)) {
            ADD_FAILURE() << "F1 in " << what << " showed no help window";
            return false;
        }
        // Mapped again over its new owner, when it had another.
        WaitFor([&] { return x.TransientFor(Id(viewer())) == Id(w) && x.Viewable(Id(viewer())); }, 3000);
        EXPECT_EQ(x.TransientFor(Id(viewer())), Id(w)) << "the help window is not owned by " << what;
        QTest::qWait(300); // the window manager restacks
        EXPECT_GT(Level(viewer()), Level(w)) << "the help window is under " << what;
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == viewer(); }, 5000))
            << "the help window over " << what << " did not get the keyboard";
        return true;
    };
    // Used while the dialog waits: a real click in its page reaches the page (the toolkit drops
    // the input of a window a modal dialog blocks), and the window keeps the keyboard.
    auto used = [&](const std::string& what) {
        auto* browser = viewer()->findChild<QTextBrowser*>();
        ASSERT_NE(browser, nullptr);
        struct Presses : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                count += e->type() == QEvent::MouseButtonPress;
                return false;
            }
        } presses;
        browser->viewport()->installEventFilter(&presses);
        ClickOn(browser->viewport(), {20, 20});
        EXPECT_TRUE(WaitFor([&] { return presses.count > 0; }, 3000)) << "a click in the help window over " << what
                                                                         << " did not reach it";
        browser->viewport()->removeEventFilter(&presses);
        EXPECT_EQ(QApplication::activeWindow(), viewer()) << what;
    };

    ASSERT_TRUE(f1(frame, "the main window"));

    // A tool window's dialog: the monitor's new item, with help open from the main window.
    ASSERT_TRUE(Command(cmd::ID_NEW_MONITOR));
    ASSERT_NE(Monitor(), nullptr);
    ASSERT_TRUE(Shown(Monitor()));
    bool itemSeen = false;
    AnswerWindow<CWatchItemDlg>(
        [&](CWatchItemDlg* d) {
            itemSeen = true;
            EXPECT_TRUE(Shown(d));
            if (f1(d, "the monitor's item dialog")) {
                used("the monitor's item dialog");
                // Its Close button, a real click, while the dialog waits.
                QPushButton* close = nullptr;
                for (QPushButton* b : viewer()->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("Close"))
                        close = b;
                ASSERT_NE(close, nullptr);
                ClickOn(close);
                EXPECT_TRUE(WaitFor([&] { return !viewer()->isVisible() && !x.Viewable(Id(viewer())); }, 5000))
                    << "the help window's Close did not close it over the item dialog";
                EXPECT_TRUE(d->isVisible()) << "the item dialog went with the help window";
            }
            Decline(d);
        },
        QStringLiteral("item"));
    Monitor()->RunCommand(tools::monitor::ID_WATCH_ADD);
    EXPECT_TRUE(itemSeen);

    // Options, while the monitor is open: the window manager's close (Alt+F4) closes the help.
    bool optionsSeen = false;
    AnswerWindow<CPageDlg>(
        [&](CPageDlg* d) {
            optionsSeen = true;
            bool declined = false;
            if (f1(d, "Options")) {
                EXPECT_GT(Level(viewer()), Level(Monitor())) << "the help window is under the monitor";
                used("Options");
                x.Key("F4", {"Alt_L"});
                EXPECT_TRUE(WaitFor([&] { return !viewer()->isVisible() && !x.Viewable(Id(viewer())); }, 5000))
                    << "the window manager's close did not close the help window over Options";
                EXPECT_TRUE(d->isVisible()) << "Options went with the help window";
                // Opened again and left open: it outlives the dialog, still usable.
                if (f1(d, "Options, again")) {
                    Decline(d);
                    declined = true;
                    EXPECT_TRUE(WaitFor([&] { return !d->isVisible(); }, 3000));
                    QTest::qWait(300);
                    EXPECT_TRUE(viewer()->isVisible() && x.Viewable(Id(viewer()))) << "the help window went with Options";
                    used("nothing, after Options closed");
                }
            }
            if (!declined)
                Decline(d);
        },
        QStringLiteral("options"));
    ASSERT_TRUE(Command(cmd::ID_OPTIONS));
    EXPECT_TRUE(optionsSeen);

    // From the main window again: above it, not left behind the dialogs' owners.
    ASSERT_TRUE(f1(frame, "the main window, after the dialogs"));
}

// A tool window's minimise takes it alone off the screen, whichever way it is asked for: the
// minimise button the window manager draws on its title bar (a real click), a pager's request
// while it is the window the user works in, or the program's own minimise; the main window and
// the other tool windows stay. It comes back from the task list (a pager's activation) or by View
// > "Where are my windows?". The main window's own minimise takes its tool windows along, and its
// restore brings them back; so does a task bar's minimise of the main window while a tool window
// is active, and its title bar's minimise right after a request the window manager did not follow.
// A tuner run, started by a real click, leaves the keyboard in the tuner. The requests are heard
// on the display Qt runs on (a second run of this check gives it by -display, without $DISPLAY);
// when that connection breaks while Qt's lives, the program goes on and does not spin.
TEST_F(DesktopChecks, MinimisingAToolWindowTakesItAloneOffTheScreen)
{
    ASSERT_TRUE(StartOnDesktop());
    const std::vector<QWidget*> tools = OpenEveryToolWindow();
    ASSERT_EQ(tools.size(), 5u);
    // Cascaded over the main window: each title bar clear of the others.
    const QRect main = x.Frame(Id(frame));
    for (size_t i = 0; i < tools.size(); ++i)
        tools[i]->move(main.left() + 200 + int(i) * 40, main.top() + 80 + int(i) * 40);
    QTest::qWait(300);
    for (QWidget* w : tools) {
        EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint) << w->windowTitle().toStdString();
        EXPECT_EQ(x.TransientFor(Id(w)), Id(frame)) << w->windowTitle().toStdString();
    }

    for (size_t i = 0; i < tools.size(); ++i) {
        QWidget* w = tools[i];
        const std::string what = w->windowTitle().toStdString();
        const char* how = i % 3 == 0 ? "its title bar" : i % 3 == 1 ? "a pager" : "the program";
        if (i % 3 == 2) {
            ASSERT_TRUE(Focus(frame));
            w->showMinimized();
        } else {
            // Raised to the top first: an earlier tool window may lie over its title bar.
            w->raise();
            w->activateWindow();
            ASSERT_TRUE(Focus(w)) << what;
            if (i % 3 == 0) {
                // The window manager's minimise button: the first of the three at the title bar's
                // right end (minimise, maximise, close).
                const QRect f = x.Frame(Id(w)), client = x.Geometry(Id(w));
                x.Click({f.right() - 42, (f.top() + client.top()) / 2});
            } else {
                x.Minimise(Id(w));
            }
        }
        EXPECT_TRUE(WaitFor([&] { return x.State(Id(w)) == kIconic && !x.Viewable(Id(w)); }, 3000))
            << what << " by " << how << " stayed on the screen";
        // Alone, and staying so once the window manager has settled.
        EXPECT_TRUE(WaitFor([&] { return x.Viewable(Id(frame)) && !frame->isMinimized() && x.State(Id(frame)) == kNormal; },
                            3000))
            << "minimising " << what << " by " << how << " took the main window off the screen";
        QTest::qWait(300);
        EXPECT_EQ(x.State(Id(w)), kIconic) << what << " by " << how;
        EXPECT_TRUE(x.Viewable(Id(frame))) << what << " by " << how;
        for (QWidget* other : tools) {
            if (other != w) {
                EXPECT_TRUE(WaitFor([&] { return x.Viewable(Id(other)); }, 3000))
                    << "minimising " << what << " by " << how << " took " << other->windowTitle().toStdString() << " along";
            }
        }
        // Back: from the task list, or by "Where are my windows?".
        if (i % 2 == 0)
            x.Activate(Id(w));
        else
            ASSERT_TRUE(Command(cmd::ID_WHERE_ARE_MY_WINDOWS));
        EXPECT_TRUE(WaitFor([&] { return x.Viewable(Id(w)) && x.State(Id(w)) == kNormal && !w->isMinimized(); }, 3000))
            << what << " did not come back by " << (i % 2 == 0 ? "the task list" : "Where are my windows?");
        EXPECT_TRUE(WaitFor([&] { return x.TransientFor(Id(w)) == Id(frame); }, 3000))
            << what << " came back not owned by the main window";
    }
    // The main window's own minimise stands, and takes its tool windows along; its restore brings
    // them back.
    ASSERT_TRUE(Focus(frame));
    frame->showMinimized();
    EXPECT_TRUE(WaitFor([&] { return !x.Viewable(Id(frame)); }, 3000));
    for (QWidget* w : tools)
        EXPECT_TRUE(WaitFor([&] { return !x.Viewable(Id(w)); }, 3000)) << w->windowTitle().toStdString() << " stayed";
    QTest::qWait(300);
    EXPECT_TRUE(frame->isMinimized()) << "the main window's own minimise was undone";
    frame->showNormal();
    ASSERT_TRUE(WaitFor([&] { return x.Viewable(Id(frame)) && !frame->isMinimized(); }, 3000));
    for (QWidget* w : tools)
        EXPECT_TRUE(WaitFor([&] { return x.Viewable(Id(w)) && !w->isMinimized(); }, 3000))
            << w->windowTitle().toStdString() << " did not come back with the main window";

    // A task bar's minimise (a request naming its window) goes to the window it names, whichever
    // window the user works in: the main window's minimises the program, a tool window's that
    // window alone.
    struct Request {
        QWidget* active;
        QWidget* named;
    };
    for (const Request& r : {Request{tools[1], frame}, Request{tools[3], frame}, Request{frame, tools[2]},
                             Request{tools[0], tools[4]}}) {
        const std::string what = "a task bar's minimise of " + r.named->windowTitle().toStdString() + " while " +
                                 r.active->windowTitle().toStdString() + " is active";
        r.active->raise();
        r.active->activateWindow();
        ASSERT_TRUE(Focus(r.active)) << what;
        x.Minimise(Id(r.named));
        if (r.named == frame) {
            const auto programMinimised = [&] {
                if (x.State(Id(frame)) != kIconic || x.Viewable(Id(frame)) || !frame->isMinimized())
                    return false;
                return std::none_of(tools.begin(), tools.end(), [&](QWidget* w) { return x.Viewable(Id(w)); });
            };
            EXPECT_TRUE(WaitFor(programMinimised, 3000)) << what << ": the main window " << x.State(Id(frame));
            QTest::qWait(500); // and stays so
            EXPECT_TRUE(programMinimised()) << what << " was undone";
            // Back from the task bar, all of it, each tool window owned by the main window.
            x.Activate(Id(frame));
        } else {
            EXPECT_TRUE(WaitFor([&] { return x.State(Id(r.named)) == kIconic && x.Viewable(Id(frame)) &&
                                             x.State(Id(frame)) == kNormal && !frame->isMinimized(); },
                                3000))
                << what;
            QTest::qWait(500);
            EXPECT_EQ(x.State(Id(r.named)), kIconic) << what;
            EXPECT_TRUE(x.Viewable(Id(frame))) << what;
            x.Activate(Id(r.named));
        }
        for (QWidget* w : tools)
            EXPECT_TRUE(WaitFor([&] { return x.Viewable(Id(w)) && !w->isMinimized() && x.TransientFor(Id(w)) == Id(frame); },
                                3000))
                << w->windowTitle().toStdString() << " is not back after " << what;
        EXPECT_TRUE(WaitFor([&] { return x.Viewable(Id(frame)) && !frame->isMinimized(); }, 3000)) << what;
    }

    // A request the window manager does not follow (a pager's minimise of a tool window that is
    // minimised on its own already) waits for nothing: the main window's own minimise by its
    // title bar right after it stands, and takes the program off the screen.
    {
        QWidget* alone = tools[1];
        x.Minimise(Id(alone));
        ASSERT_TRUE(WaitFor([&] { return x.State(Id(alone)) == kIconic && x.State(Id(frame)) == kNormal && !frame->isMinimized(); },
                            3000));
        ASSERT_TRUE(Focus(frame));
        x.Minimise(Id(alone));
        QTest::qWait(300); // heard
        const QRect f = x.Frame(Id(frame)), client = x.Geometry(Id(frame));
        x.Click({f.right() - 42, (f.top() + client.top()) / 2});
        const auto programMinimised = [&] {
            return x.State(Id(frame)) == kIconic && !x.Viewable(Id(frame)) && frame->isMinimized() &&
                   std::none_of(tools.begin(), tools.end(), [&](QWidget* w) { return x.Viewable(Id(w)); });
        };
        EXPECT_TRUE(WaitFor(programMinimised, 3000)) << "the main window's title bar did not minimise it";
        QTest::qWait(500); // and stays so
        EXPECT_TRUE(programMinimised()) << "the main window's own minimise was undone after a request that waited for nothing";
        x.Activate(Id(frame));
        x.Activate(Id(alone));
        for (QWidget* w : tools)
            EXPECT_TRUE(WaitFor([&] { return x.Viewable(Id(w)) && !w->isMinimized() && x.TransientFor(Id(w)) == Id(frame); },
                                3000))
                << w->windowTitle().toStdString() << " is not back";
    }

    // A tuner run: the keyboard stays in the tuner once the run's boxes are gone.
    auto* tuner = Tuner();
    ASSERT_NE(tuner, nullptr);
    QWidget* settings = tuner->findChild<QTabWidget*>(QString::number(tuning::tuner::kTab))->widget(1);
    for (const auto& [id, text] : {std::pair{tuning::CTuningSettingsForm::kSpeed, "100000"},
                                   std::pair{tuning::CTuningSettingsForm::kAcceleration, "1000"}}) {
        auto* edit = settings->findChild<QLineEdit*>(QString::number(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromLatin1(text));
    }
    ASSERT_TRUE(Focus(tuner));
    ClickOn(tuner->findChild<QPushButton*>(QString::number(tuning::tuner::kRun)));
    // (The run pumps events from inside the click.)
    EXPECT_TRUE(WaitFor([&] { return tuner->Form().lastRun.ran && !tuner->Form().Busy() && !fw::LongOperation::Active(); },
                        60000))
        << "the click ran nothing";
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == tuner; }, 3000))
        << "the keyboard is in " << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "no window");
    // And stays there once the window manager has settled.
    QTest::qWait(500);
    EXPECT_EQ(QApplication::activeWindow(), tuner);

    // The minimise watcher's own connection breaks while Qt's lives (as when the server drops
    // that client): the event loop does not spin on its dead socket, and the program goes on.
    const std::vector<int> watcher = OtherConnectionsToQtsServer();
    ASSERT_EQ(watcher.size(), 1u) << "the minimise watcher has no connection of its own to the display Qt runs on";
    ASSERT_EQ(shutdown(watcher.front(), SHUT_RDWR), 0);
    QTest::qWait(200);
    long wakeUps = 0;
    const QMetaObject::Connection counting =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&wakeUps] { ++wakeUps; });
    QTest::qWait(2000);
    QObject::disconnect(counting);
    // Polling and sampling wake it some hundred times a second; a dead socket, without end.
    EXPECT_LT(wakeUps, 20000) << "the event loop spins on the broken connection";
    QWidget* last = tools[2];
    last->raise();
    last->activateWindow();
    ASSERT_TRUE(Focus(last));
    const QRect f = x.Frame(Id(last)), client = x.Geometry(Id(last));
    x.Click({f.right() - 42, (f.top() + client.top()) / 2});
    EXPECT_TRUE(WaitFor([&] { return x.State(Id(last)) == kIconic && x.Viewable(Id(frame)) && !frame->isMinimized(); }, 3000))
        << "without the watcher, a title bar's minimise of a tool window took the main window along";
}

// Values typed for real into the playground and the chart's properties: a bad Destination is
// refused with a box that names the field and what it takes, and the motor does not move; the
// other slips of the table are refused the same way and nothing is kept.
TEST_F(DesktopChecks, ABadDestinationIsRefusedAndNothingMovesWithEverySlipTypedForReal)
{
    ASSERT_TRUE(StartOnDesktop()); // the project knows the chain's motors
    EXPECT_TRUE(TypeAndWait("1RP", "0"));
    ASSERT_TRUE(Command(cmd::ID_PLAYGROUND));
    tools::gui::CPlaygroundDlg* pg = Playground();
    ASSERT_NE(pg, nullptr);
    ASSERT_TRUE(Shown(pg));
    ASSERT_TRUE(Focus(pg));
    ClickOn(pg->findChild<QPushButton*>(QString::number(tools::pg::kConnect)));
    ASSERT_TRUE(WaitFor([&] { return pg->Form().Connected() && pg->Form().LinkState() == 1; }, 20000));
    QWidget* jog = pg->findChild<QWidget*>(QStringLiteral("260"));
    ASSERT_NE(jog, nullptr);
    auto field = [&](int id) { return jog->findChild<QLineEdit*>(QString::number(id)); };
    auto button = [&](int id) { return jog->findChild<QPushButton*>(QString::number(id)); };
    auto position = [&] { return Motor(0, [](vqxsim::SimMotor& m) { return int64_t(m.Position()); }); };
    ASSERT_TRUE(WaitFor([&] { return !pg->Form().Jog().MovePending; })); // the page's first update went
    ListenToMotors();
    const int64_t start = position();
    using tools::CJogPage;
    const std::string destination = "Invalid \"Destination\" value.\nPlease enter a whole number from -2147483648 to 2147483647.";
    const struct {
        int field;
        std::string typed;
        int button;
        std::string message;
    } slips[] = {
        {CJogPage::kDestination, "abc", CJogPage::kGo, destination},
        {CJogPage::kDestination, "99999999999", CJogPage::kGo, destination},
        {CJogPage::kDestination, "2147483648", CJogPage::kGo, destination},
        {CJogPage::kVelocity, "-1", CJogPage::kApply, "Please Enter a Positive Number for Velocity."},
        {CJogPage::kRightLimit, "1e6", CJogPage::kApply, fw::AcceptsMessage(tools::pgfields::kRightLimit)},
    };
    for (const auto& s : slips) {
        SCOPED_TRACE(s.typed);
        TakeHeard();
        TypeInto(field(s.field), s.typed);
        EXPECT_EQ(BoxAfterClickOn(button(s.button)), s.message);
        QTest::qWait(300); // poll ticks: a move left pending would go out now
        for (const Heard& h : TakeHeard()) // reads of the poll only: reports, inputs into z
            EXPECT_TRUE(h.command.starts_with('R') || h.command.starts_with("z=U")) << h.command;
        EXPECT_EQ(position(), start);
        if (s.field == CJogPage::kDestination)
            TypeInto(field(s.field), "0");
    }
    // A destination the window takes moves the motor there.
    TypeInto(field(CJogPage::kDestination), "1500");
    ClickOn(button(CJogPage::kGo));
    EXPECT_TRUE(WaitFor([&] { return position() == 1500; }, 30000)) << position();

    // Chart Properties: Update every beyond its range, refused; the dialog stays; nothing kept.
    ASSERT_TRUE(Command(cmd::ID_CHART_VIEW));
    CChartViewDlg* chart = Chart();
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(Shown(chart));
    std::string refused;
    bool stayed = false;
    AnswerWindow<CChartSettingsDlg>(
        [&](CChartSettingsDlg* d) {
            const QPointer<CChartSettingsDlg> dialog(d);
            Shown(d);
            TypeInto(d->Field(chartsettings::IDC_UPDATE_TIME), "99999999999");
            refused = BoxAfterClickOn(d->findChild<QPushButton*>(QStringLiteral("1")));
            stayed = dialog && dialog->isVisible();
            if (dialog)
                Decline(dialog);
        },
        QStringLiteral("chart-properties-refused"));
    chart->Action(chartview::ID_PROPERTIES)->trigger();
    EXPECT_TRUE(WaitFor([&] { return !refused.empty(); }, 30000));
    EXPECT_EQ(refused, fw::AcceptsMessage(chartsettings::kUpdateTimeRule));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(chart->Form().UpdateTime(), 100);
}

// VQX started on its playground (the main window hidden) and closed there by the window manager's
// close keeps the main window's stored placement as it was, byte for byte: maximised stays
// maximised, a normal rectangle stays where the user left it. A placement whose client area is
// at the screen's corner comes back with the window manager's title bar on the screen, the main
// window's and a monitor window's that a project reopens.
TEST_F(DesktopChecks, TheMainWindowComesBackWhereItWasWithItsTitleBarOnTheScreen)
{
    for (const char* stored : {"0,3,-1,-1,-1,-1,120,90,1020,790", "0,1,-1,-1,-1,-1,300,200,1000,700"}) {
        SCOPED_TRACE(stored);
        platform::AppProfile().WriteString("Settings", "WindowPos", stored);
        JourneyStart start;
        start.chainProject = false; // a project named on the command line skips the playground
        start.startPlayground = true;
        ASSERT_TRUE(Start(start));
        tools::gui::CPlaygroundDlg* pg = Playground();
        ASSERT_NE(pg, nullptr);
        ASSERT_TRUE(Shown(pg));
        ASSERT_FALSE(frame->isVisible());
        bool closed = false;
        QObject::connect(frame, &CMainFrame::closing, frame, [&closed] { closed = true; });
        ASSERT_TRUE(Focus(pg));
        x.Key("F4", {"Alt_L"}); // the window manager's close
        EXPECT_TRUE(WaitFor([&] { return closed; }, 20000)) << "closing the start playground did not end VQX";
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(platform::AppProfile().GetString("Settings", "WindowPos", ""), stored);
        Stop();
    }

    // Stored with its client area at the corner (the placement a hidden window used to leave).
    platform::AppProfile().WriteString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,0,0,900,600");
    JourneyStart start;
    start.projectMotors = 3;
    ASSERT_TRUE(Start(start));
    ASSERT_TRUE(Shown(frame));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto titleBarOnScreen = [&](const QWidget* w) {
        const QRect f = x.Frame(Id(w));
        return x.Geometry(Id(w)).top() > f.top() && screen.contains(f.topLeft());
    };
    const auto where = [&](const QWidget* w) {
        return "the frame is at " + std::to_string(x.Frame(Id(w)).y()) + ", its client area at " +
               std::to_string(x.Geometry(Id(w)).y());
    };
    EXPECT_TRUE(WaitFor([&] { return titleBarOnScreen(frame); }, 5000)) << where(frame);
    QTest::qWait(300); // and stays there
    EXPECT_TRUE(titleBarOnScreen(frame));

    // So does a monitor window the project kept with its client area at the corner, reopened
    // with the project from File > Recent Projects.
    ASSERT_TRUE(Command(cmd::ID_NEW_MONITOR));
    ASSERT_NE(Monitor(), nullptr);
    ASSERT_TRUE(Shown(Monitor()));
    const std::string monitorFile = dir / "corner.mon";
    SaveMonitorTo(monitorFile);
    ASSERT_TRUE(std::filesystem::exists(monitorFile));
    Monitor()->setGeometry(0, 0, 420, 300);
    ASSERT_TRUE(WaitFor([&] { return Monitor()->geometry().topLeft() == QPoint(0, 0) && x.Geometry(Id(Monitor())).topLeft() == QPoint(0, 0); }, 5000))
        << where(Monitor());
    ASSERT_TRUE(Command(cmd::ID_SAVE_PROJECT));
    {
        CProject saved;
        ASSERT_NO_THROW(saved.Load(ProjectFile()));
        const auto entries = ParseOpenDocuments(saved.OpenDocuments);
        ASSERT_EQ(entries.size(), 1u) << saved.OpenDocuments;
        ASSERT_GE(entries[0].placement.size(), 10u) << saved.OpenDocuments;
        ASSERT_EQ(entries[0].placement[6], 0) << saved.OpenDocuments;
        ASSERT_EQ(entries[0].placement[7], 0) << saved.OpenDocuments;
    }
    // The close leaves the window open: first it is placed where it is, then, closed by hand, it
    // opens anew.
    for (const bool closedByHand : {false, true}) {
        SCOPED_TRACE(closedByHand ? "closed by hand" : "left open");
        ASSERT_TRUE(Command(cmd::ID_CLOSE_PROJECT));
        ASSERT_NE(Monitor(), nullptr);
        if (closedByHand) {
            Monitor()->close();
            ASSERT_TRUE(WaitFor([&] { return Monitor() == nullptr; }));
        }
        Q_EMIT frame->menuBar()->findChild<QMenu*>(QStringLiteral("File"))->aboutToShow(); // lists the projects
        ASSERT_TRUE(Command(cmd::ID_RECENT_PROJECT_FIRST));
        ASSERT_NE(Monitor(), nullptr);
        ASSERT_TRUE(Shown(Monitor()));
        EXPECT_TRUE(WaitFor([&] { return titleBarOnScreen(Monitor()); }, 5000)) << where(Monitor());
        QTest::qWait(300); // and stays there
        EXPECT_TRUE(titleBarOnScreen(Monitor())) << where(Monitor());
    }
}

// Typed for real over a new document: a file that File > Open opens takes the keys (the new
// document keeps none). Then VQX started a second time with another file: its "VQX is already
// running." box comes on top of the screen with the keyboard, where the user sees it and stays
// there until answered (the running VQX comes to the front only then); answered by Enter, the
// second start ends and the file it handed over opens in front and takes the keys.
TEST_F(DesktopChecks, TheFileJustOpenedTakesTheKeysAndASecondStartsBoxComesOnTop)
{
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_TRUE(Focus(frame));
    QMdiArea& area = *frame->MdiArea();
    auto textOf = [&](const std::string& path) {
        fw::CChildFrame* child = fw::DocTemplates::FindOpen(&area, QString::fromStdString(path));
        auto* text = child ? qobject_cast<QPlainTextEdit*>(child->widget()) : nullptr;
        return text ? text->toPlainText().toStdString() : std::string("(not open)");
    };
    auto typeForReal = [&](const std::string& keys) {
        EXPECT_TRUE(WaitFor([&] { return frame->isActiveWindow(); }, 10000)) << "the main window never got the keyboard back";
        for (char c : keys)
            x.Key(std::string(1, c));
    };
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    auto* untitled = qobject_cast<QPlainTextEdit*>(ActiveDocument());
    ASSERT_NE(untitled, nullptr);
    // What was typed is dropped at the end: VQX ends without asking about it.
    struct Drop {
        QMdiArea& area;
        ~Drop() { fw::CloseAllDocuments(&area); }
    } drop{area};
    typeForReal("new");
    ASSERT_TRUE(WaitFor([&] { return untitled->toPlainText() == QStringLiteral("new"); }, 5000))
        << "typed into the new document: " << untitled->toPlainText().toStdString();

    const std::string opened = dir / "Opened.tqs", handed = dir / "Handed.tqs";
    std::ofstream(opened) << "END\n";
    std::ofstream(handed) << "END\n";
    ASSERT_TRUE(OpenFile(opened));
    ASSERT_TRUE(WaitFor([&] { return textOf(opened) != "(not open)"; }));
    typeForReal("open");
    EXPECT_TRUE(WaitFor([&] { return textOf(opened).starts_with("open"); }, 5000)) << "File > Open's file holds: " << textOf(opened);
    EXPECT_EQ(untitled->toPlainText().toStdString(), "new") << "typed into the new document after File > Open";

    // The second start is the program itself, with the user's runtime folder where the running
    // VQX listens.
    const std::string runtime = dir / "run";
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VQX_PROGRAM_VQX), {QString::fromStdString(handed)});
    ASSERT_TRUE(second.waitForStarted(10000));
    XId box = 0;
    EXPECT_TRUE(WaitFor([&] {
        for (XId w : x.Stacking())
            if (x.Pid(w) == second.processId() && x.Viewable(w))
                box = w;
        return box != 0;
    }, 60000)) << "the second start showed no window";
    const auto onTop = [&] { return box && !x.Stacking().empty() && x.Stacking().back() == box && x.Active() == box; };
    const auto where = [&] {
        const std::vector<XId> s = x.Stacking();
        return "the box is " + std::to_string(s.end() - std::find(s.begin(), s.end(), box) - 1) +
               " below the top, the keyboard is " + (x.Active() == box ? "in it" : "elsewhere") +
               (x.Active() == Id(frame) ? " (the main window)" : "");
    };
    EXPECT_TRUE(WaitFor(onTop, 10000)) << where();
    QTest::qWait(1000); // and stays there while the user reads it
    EXPECT_TRUE(onTop()) << where();
    if (x.Active() == box)
        x.Key("Return");
    if (!WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000)) {
        ADD_FAILURE() << "the second start did not end: its box was not answered";
        second.kill();
        second.waitForFinished(10000);
        return;
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    ASSERT_TRUE(WaitFor([&] { return textOf(handed) != "(not open)"; }, 20000)) << "the handed file did not open";
    typeForReal("hand");
    EXPECT_TRUE(WaitFor([&] { return textOf(handed).starts_with("hand"); }, 5000)) << "the handed file holds: " << textOf(handed);
    EXPECT_EQ(untitled->toPlainText().toStdString(), "new");
    EXPECT_TRUE(textOf(opened).starts_with("open")) << textOf(opened);
}

// `make run`'s chain (two Tessaraxons and the Quintaloc as motor 3), its index calibration verified
// by real clicks and keys only: Find Motors, motor 3's context menu > Quintaloc Calibration >
// Verify Index Calibration, OK to both warnings, Start, Yes, the verdict's OK, Close. Then each
// motor, and a line without an address, answers in the terminal, typed there by real keys.
TEST_F(DesktopChecks, TheRunChainsQuintalocIsVerifiedByRealInputAndEveryMotorAnswers)
{
    JourneyStart start;
    start.quintalocs = {3};
    ASSERT_TRUE(Start(start));
    ASSERT_TRUE(Shown(frame));
    Motor(2, [](vqxsim::SimMotor& m) { return m.knobs.calibration.durationMs = 600; });
    ShowBar(frame->TerminalBar(), cmd::ID_VIEW_TERMINAL);
    const BoxWatch boxes(*this, {{"The operation finished successfully.", "OK"},
                                 {"Motor will move at half-power", "OK"},
                                 {"The user program in the motor will be overwritten", "OK"},
                                 {"violent motion of the motor is safe", "Yes"},
                                 {"perfect order", "OK"},
                                 {"Verifying Index Calibration", ""}});

    ASSERT_TRUE(Focus(frame));
    ClickOn(Tree().findChild<QPushButton*>(QString::number(CConfigBar::kFindButton)));
    ASSERT_TRUE(WaitFor([&] { return Tree().ItemOf(0, 2) != nullptr; }, 60000)) << "Find Motors found no motor 3";

    // The terminal speaks to motor 3 last, so that the port holds it selected when it is reset.
    // Each line is typed by real keys and Return; its motor's answer comes.
    auto InTerminal = [&] {
        ClickOn(Terminal().CommandEdit());
        return WaitFor([&] { return QApplication::focusWidget() == Terminal().CommandEdit(); }, 10000);
    };
    auto typed = [&](const std::string& line, const QString& answer) {
        const int before = TerminalText().size();
        for (char c : line)
            if (std::isupper(static_cast<unsigned char>(c)))
                x.Key(std::string(1, char(std::tolower(static_cast<unsigned char>(c)))), {"Shift_L"});
            else
                x.Key(std::string(1, c));
        x.Key("Return");
        return WaitFor([&] { return TerminalText().mid(before).contains(answer); }, 20000);
    };
    ASSERT_TRUE(InTerminal()) << "the click did not reach the terminal";
    ASSERT_TRUE(typed("3RSP", QStringLiteral("/462"))) << TerminalText().toStdString();

    // The menus as the user opens them: motor 3's item right-clicked, each entry clicked where the
    // server shows it.
    auto popupShown = [&](const QMenu* other) {
        QMenu* menu = nullptr;
        const bool shown = WaitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu != other && x.Viewable(Id(menu));
        }, 10000);
        return shown ? menu : nullptr;
    };
    auto entry = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text().remove(QLatin1Char('&')) == text)
                return a;
        return nullptr;
    };
    QTreeWidget* tree = Tree().Tree();
    tree->scrollToItem(Tree().ItemOf(0, 2));
    x.Click(OnScreen(tree->viewport(), tree->visualItemRect(Tree().ItemOf(0, 2)).center()), 3);
    QMenu* menu = popupShown(nullptr);
    ASSERT_NE(menu, nullptr) << "motor 3's context menu did not open";
    QAction* calibration = entry(menu, QStringLiteral("Quintaloc Calibration"));
    ASSERT_NE(calibration, nullptr);
    ClickOn(menu, menu->actionGeometry(calibration).center());
    QMenu* sub = popupShown(menu);
    ASSERT_NE(sub, nullptr) << "Quintaloc Calibration opened no menu";
    QAction* verify = entry(sub, QStringLiteral("Verify Index Calibration"));
    ASSERT_NE(verify, nullptr);

    QString log;
    bool closed = false;
    AnswerWindow<tuning::gui::CCalibrationWizardDlg>(
        [&](tuning::gui::CCalibrationWizardDlg* wizard) {
            const QPointer<tuning::gui::CCalibrationWizardDlg> w(wizard);
            Shown(wizard);
            EXPECT_TRUE(WaitFor([&] {
                return w && w->findChild<QLabel*>(QString::number(tuning::calwizard::kStatus))->text() ==
                                QStringLiteral("Motor information received successfully.");
            }, 60000));
            ClickOn(wizard->findChild<QPushButton*>(QString::number(tuning::calwizard::kStart)));
            EXPECT_TRUE(WaitFor([&] {
                return w && w->LogText().contains(QStringLiteral("in perfect order")) &&
                       w->LogText().contains(QStringLiteral("Restarting the motor...Done.")) &&
                       boxes.At("perfect order") >= 0 && QApplication::activeModalWidget() == w;
            }, 120000)) << (w ? w->LogText().toStdString() : std::string());
            if (!w)
                return;
            log = w->LogText();
            ClickOn(w->findChild<QPushButton*>(QStringLiteral("2"))); // Close
            closed = WaitFor([&] { return !w || !w->isVisible(); }, 20000);
            if (w && w->isVisible())
                Decline(w);
        },
        QStringLiteral("run-chain-verify-by-hand"));
    ClickOn(sub, sub->actionGeometry(verify).center());
    ASSERT_TRUE(WaitFor([&] { return closed; }, 180000)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Restarting the motor...Done."))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Error"))) << log.toStdString();
    const std::vector<std::string> expected = {"Motor will move at half-power", "The user program in the motor will be overwritten",
                                               "Verifying Index Calibration", "violent motion of the motor is safe", "perfect order"};
    EXPECT_GE(boxes.At(expected.front()), 0) << expected.front();
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_LT(boxes.At(expected[i - 1]), boxes.At(expected[i])) << expected[i - 1] << " before " << expected[i];

    // The terminal again: each motor answers.
    ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 20000));
    ASSERT_TRUE(InTerminal());
    // A line without an address goes to the motor the port holds selected.
    const int selected = app->Session()->Project().Port(0)->currentAddress;
    EXPECT_TRUE(selected >= 1 && selected <= 3) << selected;
    EXPECT_TRUE(typed("RSP", selected == 3 ? QStringLiteral("/462") : QStringLiteral("/450")))
        << "motor " << selected << "\n" << TerminalText().toStdString();
    for (int a = 1; a <= 3; ++a)
        EXPECT_TRUE(typed(std::to_string(a) + "RSP", a == 3 ? QStringLiteral("/462") : QStringLiteral("/450")))
            << "motor " << a << "\n" << TerminalText().toStdString();
}
