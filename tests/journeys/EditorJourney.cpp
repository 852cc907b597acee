// The Editor menu as a user meets it with a source in front: "Scan for errors" and "Compile &&
// Transmit TQX file" by their names, and F5 / Ctrl+F7 reach them.

#include "JourneyRig.h"
#include "FullDisk.h"

#include "app/editor/EditorCommands.h"
#include "app/editor/SourceBuild.h"
#include "app/frame/gui/ProjectSession.h"
#include "app/shell/gui/AppContext.h"
#include "app/tools/gui/PlaygroundDlg.h"
#include "scanner/Scanner.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QWindow>
#include <QTextCursor>
#include <QTreeWidget>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

class EditorJourney : public Journey {};

TEST_F(EditorJourney, ScanAndTransmitByTheirNamesAndKeys)
{
    const std::string source = dir / "Move.tqs";
    std::ofstream(source) << "a=1\nEND\n";
    JourneyStart start;
    start.projectMotors = 3; // a program to upload
    ASSERT_TRUE(Start(start));
    ASSERT_TRUE(OpenFile(source));
    ASSERT_TRUE(WaitFor([&] { return ActiveDocument() != nullptr; }));
    EXPECT_EQ(Action(editor::ID_SCAN_FOR_ERRORS)->text(), QStringLiteral("Scan for errors"));
    EXPECT_EQ(Action(editor::ID_COMPILE_TRANSMIT_TQX)->text(), QStringLiteral("Compile && Transmit TQX file"));
    EXPECT_EQ(Action(editor::ID_SCAN_FOR_ERRORS)->shortcut(), QKeySequence(QStringLiteral("Ctrl+F7")));
    EXPECT_EQ(Action(editor::ID_COMPILE_TRANSMIT_TQX)->shortcut(), QKeySequence(QStringLiteral("F5")));

    // Ctrl+F7 in the editor scans the program: the information view tells the result.
    const size_t before = InfoLines().size();
    AutoAnswer("The operation finished successfully.", "OK");
    QWidget* editorView = ActiveDocument();
    editorView->setFocus();
    // Keys reach the commands of the window in front.
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    QTest::keyClick(frame->focusWidget() ? frame->focusWidget() : editorView, Qt::Key_F7, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return InfoLines().size() > before; }));
    Snapshot(frame, "editor-scanned");

    // The main window's title as the window system shows it: the document's name once, whether
    // the document window is maximised or not, through a new document, a switch and a restore.
    auto title = [&] { return frame->windowHandle()->title(); };
    auto reads = [&](const QString& child) {
        const QString wanted = QStringLiteral("Chain - Tessaraxon Interface - [") + child + QStringLiteral("]");
        return WaitFor([&] { return title() == wanted; }, 2000);
    };
    QMdiSubWindow* moveTqs = frame->MdiArea()->activeSubWindow();
    ASSERT_NE(moveTqs, nullptr);
    EXPECT_TRUE(reads(QStringLiteral("Move.tqs"))) << title().toStdString();
    moveTqs->showMaximized();
    EXPECT_TRUE(reads(QStringLiteral("Move.tqs"))) << "maximised: " << title().toStdString();
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    ASSERT_TRUE(WaitFor([&] { return frame->MdiArea()->activeSubWindow() != moveTqs; }));
    QMdiSubWindow* untitled = frame->MdiArea()->activeSubWindow();
    EXPECT_TRUE(untitled->isMaximized());
    EXPECT_TRUE(reads(QStringLiteral("Untitled"))) << "a new document, maximised: " << title().toStdString();
    frame->MdiArea()->setActiveSubWindow(moveTqs);
    EXPECT_TRUE(reads(QStringLiteral("Move.tqs"))) << "switched back: " << title().toStdString();
    moveTqs->showNormal();
    EXPECT_TRUE(reads(QStringLiteral("Move.tqs"))) << "restored: " << title().toStdString();
    frame->MdiArea()->setActiveSubWindow(untitled);
    EXPECT_TRUE(reads(QStringLiteral("Untitled"))) << "the other, restored: " << title().toStdString();
    untitled->showMaximized();
    EXPECT_TRUE(reads(QStringLiteral("Untitled"))) << "maximised again: " << title().toStdString();
    // Saved under a name, restored or maximised: the title names it at once.
    for (const char* name : {"Saved.tqs", "Again.tqs"}) {
        const std::string path = dir / name;
        Answer([path](QWidget* w) {
            auto* chooser = qobject_cast<QFileDialog*>(w);
            if (!chooser) {
                ADD_FAILURE() << "not a file dialog";
                Decline(w); // a stray box must not hold the journey up
                return;
            }
            chooser->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(chooser)->accept();
        });
        ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
        EXPECT_TRUE(reads(QString::fromLatin1(name))) << "saved as " << name << ": " << title().toStdString();
        untitled->showNormal();
    }

    // A file has one window, however it is reached: a new document and an uploaded program,
    // each saved under a name, come up for their compiler message and for File > Open (also of
    // the path through a link to its folder), as the source opened at the start does.
    QMdiArea& area = *frame->MdiArea();
    std::filesystem::create_directory_symlink(dir.Path(), dir / "link");
    AutoAnswer(ui::kProblemsMessage, "OK");
    for (const int origin : {cmd::ID_FILE_NEW, cmd::ID_UPLOAD_PROGRAM}) {
        const std::string name = origin == cmd::ID_FILE_NEW ? "second.tqs" : "uploaded.tqs";
        SCOPED_TRACE(name);
        if (origin == cmd::ID_UPLOAD_PROGRAM)
            AnswerSelectMotor(1);
        QMdiSubWindow* before = area.activeSubWindow();
        ASSERT_TRUE(Command(origin));
        ASSERT_TRUE(WaitFor([&] { return area.activeSubWindow() != before; }, 30000));
        QMdiSubWindow* document = area.activeSubWindow();
        auto* view = qobject_cast<QPlainTextEdit*>(document->widget());
        ASSERT_NE(view, nullptr);
        view->moveCursor(QTextCursor::Start);
        QTest::keyClicks(view, QStringLiteral("FOO=3"));
        QTest::keyClick(view, Qt::Key_Return);
        AnswerFile(dir / name);
        ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
        ASSERT_TRUE(Command(editor::ID_SCAN_FOR_ERRORS));
        const QString location = QString::fromStdString(dir / name + "(1):");
        ASSERT_TRUE(WaitFor([&] { return InfoHas("Undefined symbol \"FOO\"."); })) << InfoDump();
        const qsizetype windows = area.subWindowList().size();
        area.setActiveSubWindow(moveTqs);
        auto* list = frame->InfoBar()->findChild<QTreeWidget*>();
        const auto items = list->findItems(location, Qt::MatchExactly, 0);
        ASSERT_FALSE(items.isEmpty()) << InfoDump();
        const QPoint at = list->visualItemRect(items.front()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(WaitFor([&] { return area.activeSubWindow() == document; })) << "the message";
        EXPECT_EQ(area.subWindowList().size(), windows) << "the message";
        for (const std::string& path : {dir / name, dir / ("link/" + name)}) {
            area.setActiveSubWindow(moveTqs);
            ASSERT_TRUE(OpenFile(path));
            EXPECT_TRUE(WaitFor([&] { return area.activeSubWindow() == document; })) << path;
            EXPECT_EQ(area.subWindowList().size(), windows) << path;
        }
    }
    const qsizetype windows = area.subWindowList().size();
    ASSERT_TRUE(OpenFile(dir / "link/Move.tqs"));
    EXPECT_TRUE(WaitFor([&] { return area.activeSubWindow() == moveTqs; }));
    EXPECT_EQ(area.subWindowList().size(), windows);
}

// The status bar's Version pane names the language of the source in front, also once the editor
// has the focus (the language file is already loaded then).
TEST_F(EditorJourney, VersionPaneKeepsTheLanguageWhenTheEditorTakesTheFocus)
{
    const std::string source = dir / "Move.tqs";
    std::ofstream(source) << "a=1\nEND\n";
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenFile(source));
    ASSERT_TRUE(WaitFor([&] { return ActiveDocument() != nullptr; }));
    auto* pane = frame->findChild<QLabel*>(QString::number(cmd::ID_INDICATOR_VERSION));
    ASSERT_NE(pane, nullptr);
    const QString version = QStringLiteral("Version: ") + QString::fromStdString(frame->Context().Scanner().Version());
    EXPECT_GT(version.size(), 9) << "the default language has a version";
    EXPECT_EQ(pane->text(), version);
    QApplication::setActiveWindow(frame);
    for (int i = 0; i < 2; ++i) {
        Terminal().CommandEdit()->setFocus();
        Settle();
        ActiveDocument()->setFocus();
        ASSERT_TRUE(WaitFor([&] { return ActiveDocument()->hasFocus(); }));
        EXPECT_EQ(pane->text(), version) << "focus " << i;
    }
    Snapshot(frame, "editor-version-pane");
}

// A file opened by any of the user's routes, while a new document is in front: its window comes to
// the front with the keyboard, so what the user types next goes into it, and the main window's
// title names it.
TEST_F(EditorJourney, TheWindowThatOpensAFileTakesTheKeyboardWhicheverRouteOpenedIt)
{
    // A source the compiler finds fault with: its message opens it again once its window went.
    const std::string faulty = dir / "Faulty.tqs";
    std::ofstream(faulty) << "FOO=3\nEND\n";
    ASSERT_TRUE(Start());
    QMdiArea& area = *frame->MdiArea();
    QApplication::setActiveWindow(frame);
    AutoAnswer(ui::kProblemsMessage, "OK");
    ASSERT_TRUE(OpenFile(faulty));
    ASSERT_TRUE(Command(editor::ID_SCAN_FOR_ERRORS));
    ASSERT_TRUE(WaitFor([&] { return InfoHas("Undefined symbol \"FOO\"."); })) << InfoDump();
    qobject_cast<fw::CChildFrame*>(area.activeSubWindow())->CloseWithoutAsking();
    ASSERT_TRUE(WaitFor([&] { return area.subWindowList().isEmpty(); }));

    auto dropOnFrame = [&](const std::string& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        const QPoint at = frame->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &drop);
    };
    auto messageOf = [&](const std::string&) {
        auto* list = frame->InfoBar()->findChild<QTreeWidget*>();
        const auto items = list->findItems(QString::fromStdString(faulty + "(1):"), Qt::MatchExactly, 0);
        ASSERT_FALSE(items.isEmpty()) << InfoDump();
        const QPoint at = list->visualItemRect(items.front()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    // Headless, no window manager gives the main window the keyboard back when a chooser or a
    // dialog went: it is given as the window manager would.
    auto backToTheMainWindow = [&] {
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        return WaitFor([&] { return frame->isActiveWindow(); });
    };
    struct Route {
        const char* name;
        std::string file;
        std::function<void(const std::string&)> open;
    };
    const Route routes[] = {
        {"File > Open", dir / "Opened.tqs", [&](const std::string& path) { ASSERT_TRUE(OpenFile(path)); }},
        {"the compiler's message", faulty, messageOf},
        {"a second start with the file", dir / "Handed.tqs",
         [&](const std::string& path) { ASSERT_TRUE(SecondStart({QString::fromStdString(path)})); }},
        {"a file dropped on the main window", dir / "Dropped.tqs", dropOnFrame},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        if (route.file != faulty)
            std::ofstream(route.file) << "END\n";
        ASSERT_TRUE(backToTheMainWindow());
        ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
        QMdiSubWindow* untitled = area.activeSubWindow();
        ASSERT_NE(untitled, nullptr);
        auto* untitledText = qobject_cast<QPlainTextEdit*>(untitled->widget());
        ASSERT_NE(untitledText, nullptr);
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == untitledText; })) << "the new document";

        route.open(route.file);
        ASSERT_TRUE(WaitFor([&] { return fw::DocTemplates::FindOpen(&area, QString::fromStdString(route.file)); }, 20000));
        QMdiSubWindow* opened = fw::DocTemplates::FindOpen(&area, QString::fromStdString(route.file));
        ASSERT_TRUE(backToTheMainWindow());
        auto* openedText = qobject_cast<QPlainTextEdit*>(opened->widget());
        EXPECT_TRUE(WaitFor([&] { return area.activeSubWindow() == opened; }))
            << "in front: " << (area.activeSubWindow() ? area.activeSubWindow()->windowTitle().toStdString() : "none");
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == openedText; }))
            << "the keyboard is in " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        const QString name = QFileInfo(QString::fromStdString(route.file)).fileName();
        EXPECT_TRUE(WaitFor([&] { return frame->windowTitle().endsWith(QStringLiteral("[") + name + QStringLiteral("]")); }))
            << frame->windowTitle().toStdString();
        if (QWidget* keys = QApplication::focusWidget())
            QTest::keyClicks(keys, QStringLiteral("typed"));
        EXPECT_TRUE(openedText->toPlainText().startsWith(QStringLiteral("typed"))) << openedText->toPlainText().toStdString();
        EXPECT_TRUE(untitledText->toPlainText().isEmpty()) << "typed into Untitled: " << untitledText->toPlainText().toStdString();

        // Both go without a question; the next route starts from a new document alone.
        for (QMdiSubWindow* w : area.subWindowList())
            qobject_cast<fw::CChildFrame*>(w)->CloseWithoutAsking();
        ASSERT_TRUE(WaitFor([&] { return area.subWindowList().isEmpty(); }));
    }
}

// A document closed with its close box while the main window is not active, and the changes
// declined: the main window gives the focus back at its next activation without reaching the view
// that went.
TEST_F(EditorJourney, ClosingADocumentLeavesNoFocusToGiveBack)
{
    ASSERT_TRUE(Start());
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    QPointer<QWidget> view = ActiveDocument();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("abc"));
    // The poll loop notes where the focus is while the main window is active.
    QTest::qWait(100);
    ASSERT_TRUE(view->hasFocus());
    QString asked;
    Answer([&](QWidget* w) {
        for (QLabel* l : w->findChildren<QLabel*>())
            asked += l->text();
        Press(w, QStringLiteral("No"));
    });
    auto* child = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    ASSERT_NE(child, nullptr);
    // Another window is active while the document goes, then the main window again.
    QWidget other;
    child->close();
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(WaitFor([&] { return view.isNull(); }));
    EXPECT_TRUE(asked.contains(QStringLiteral("Save changes to Untitled?"))) << asked.toStdString();
    QApplication::setActiveWindow(frame);
    Settle();
    EXPECT_TRUE(frame->isActiveWindow());
    EXPECT_EQ(ActiveDocument(), nullptr);
}

// Format Keywords as a user meets it: a plain source is coloured whole when it opens and a marked
// one (our own file) as it was stored; the whole-text pass shows its please-wait and sets the tab
// stops to the width the options page measured, and what was typed can still be undone after it.
TEST_F(EditorJourney, FormatKeywordsWaitsSetsTheMeasuredTabsAndKeepsUndo)
{
    const std::string source = dir / "Long.tqs";
    {
        std::ofstream out(source);
        for (int i = 0; i < 3000; ++i)
            out << "a=" << i << "\tEND\n";
    }
    platform::AppProfile().WriteInt("Editor", "TabSize", 4);
    platform::AppProfile().WriteInt("Editor", "TabSizePoint", 960);
    ASSERT_TRUE(Start());
    QStringList waits;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("CWaitDlg"))
                for (QLabel* l : w->findChildren<QLabel*>())
                    if (l->isVisible() && !l->text().isEmpty() && !waits.contains(l->text()))
                        waits << l->text();
    });
    watch.start(1);
    const QString formatting = QStringLiteral("Formatting text data for syntax highlighting. Please wait...");
    auto editorView = [&] { return qobject_cast<QPlainTextEdit*>(ActiveDocument()); };
    const double dpi = frame->logicalDpiX();

    // A plain text file is highlighted whole as it opens: the please-wait, the measured tabs.
    ASSERT_TRUE(OpenFile(source));
    ASSERT_TRUE(WaitFor([&] { return editorView() != nullptr; }));
    EXPECT_TRUE(waits.contains(formatting)) << waits.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(editorView()->tabStopDistance(), 960 * dpi / 1440.0);

    // Saved, it is our own marked file: opened again it comes as stored (the tabs of 4 characters
    // of 120 twips until the next whole-text pass), without a pass of its own.
    QTest::keyClicks(editorView(), QStringLiteral("b=2 "));
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    frame->MdiArea()->closeActiveSubWindow();
    ASSERT_TRUE(WaitFor([&] { return ActiveDocument() == nullptr; }));
    waits.clear();
    ASSERT_TRUE(OpenFile(source));
    ASSERT_TRUE(WaitFor([&] { return editorView() != nullptr; }));
    EXPECT_FALSE(waits.contains(formatting));
    EXPECT_DOUBLE_EQ(editorView()->tabStopDistance(), 4 * 120 * dpi / 1440.0);
    EXPECT_TRUE(editorView()->toPlainText().startsWith(QStringLiteral("b=2 a=0\tEND\n")));

    // Format Keywords: the please-wait with its text, the measured tabs; typing before it can
    // still be undone after it (the highlighting is no edit of the text).
    editorView()->setFocus();
    editorView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editorView(), QStringLiteral("c=3"));
    ASSERT_TRUE(editorView()->toPlainText().endsWith(QStringLiteral("c=3")));
    ASSERT_TRUE(Command(editor::ID_FORMAT_KEYWORDS));
    EXPECT_TRUE(waits.contains(formatting)) << waits.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(editorView()->tabStopDistance(), 960 * dpi / 1440.0);
    EXPECT_TRUE(editorView()->document()->isUndoAvailable());
    editorView()->undo();
    EXPECT_FALSE(editorView()->toPlainText().endsWith(QStringLiteral("c=3")));
    EXPECT_TRUE(editorView()->toPlainText().endsWith(QStringLiteral("END\n")));
    Snapshot(frame, "editor-formatted");
}

// A download that the line's end cuts short (the motors' line goes in the middle of the transfer):
// with "Always show a message box when errors/warnings are detected" on, a box says that the
// program did not go to the motor and what the motors were left with; with it off, the
// information view alone says so.
TEST_F(EditorJourney, ADownloadCutByTheLineSaysSoInABox)
{
    const std::string source = dir / "Long.tqs";
    {
        std::ofstream out(source);
        for (int i = 0; i < 1500; ++i)
            out << "a=a+" << i << "\n";
        out << "END\n";
    }
    JourneyStart start;
    start.behindLink = true;
    start.projectMotors = 3;
    ASSERT_TRUE(Start(start));
    ASSERT_TRUE(OpenFile(source));
    ASSERT_TRUE(WaitFor([&] { return ActiveDocument() != nullptr; }));
    AutoAnswer("The operation finished successfully.", "OK");

    for (const bool boxes : {true, false}) {
        SCOPED_TRACE(boxes ? "boxes on" : "boxes off");
        platform::AppProfile().WriteInt("OptionBoxes", "ErrorsDetected", boxes ? 0 : 1);
        // The line goes once motor 1 has begun to load (the please-wait dialog lets timers run
        // between the program's chunks).
        ListenToMotors();
        bool pulled = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const Heard& h : TakeHeard())
                if (!pulled && h.address == 1 && h.command == "LOAD") {
                    PullLine();
                    pulled = true;
                }
        });
        watch.start(1);
        QString told;
        if (boxes)
            Answer([&](QWidget* box) {
                auto* label = box->findChild<QLabel*>(QStringLiteral("1069"));
                told = label ? label->text() : QStringLiteral("(no text)");
                Decline(box);
            });
        AnswerSelectMotor(1);
        ASSERT_TRUE(Command(editor::ID_COMPILE_TRANSMIT_TQX_TO));
        // The information view says what the motors were left with, in any case.
        const std::string left = "Motors that may be left without a valid program: \"Motor1-Chain\".";
        EXPECT_TRUE(WaitFor([&] { return pulled && !QApplication::activeModalWidget() && InfoHas(left); }, 30000))
            << pulled << " " << frame->InfoBar()->CopyText();
        watch.stop();
        if (boxes) {
            EXPECT_TRUE(WaitFor([&] { return !told.isEmpty(); }));
            EXPECT_TRUE(told.startsWith(QStringLiteral("The program was not downloaded to \"Motor1-Chain\":\nError "))) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("\nThe line was lost: motors that may be left asleep: \"Motor2-Chain\", \"Motor3-Chain\".")))
                << told.toStdString();
            EXPECT_TRUE(told.endsWith(QStringLiteral("\nMotors that may be left without a valid program: \"Motor1-Chain\".")))
                << told.toStdString();
        }
        EXPECT_FALSE(app->Session()->Project().Port(0)->isOpen);
        PutLineBack();
    }
}

// A second start of VQX hands a project over while F5's download waits for the user: in the
// Select Motor box, at "Do you want to Compile and Download ... to the motor ...?" or at "The
// program was downloaded.". The project waits: the download goes on with the motor and the
// source the user chose (Run reaches the motor), and once the command is over the other project
// opens, its window in front.
struct HandOverRound {
    const char* name;
    enum Box { SelectMotor, CompileQuestion, DownloadDone } box;
};

class HandOverJourney : public Journey, public ::testing::WithParamInterface<HandOverRound> {
protected:
    // The other project, handed over by a second start; while the box waits it is not opened.
    void HandOver(const std::string& other)
    {
        EXPECT_TRUE(SecondStart({QString::fromStdString(other)}));
        Settle();
        EXPECT_EQ(app->Session()->Project().FileName, ProjectFile()) << "the project changed under the box";
        EXPECT_NE(ActiveDocument(), nullptr) << "the source window went under the box";
    }
};

TEST_P(HandOverJourney, TheProjectWaitsForTheDownloadAndItsBoxes)
{
    const HandOverRound round = GetParam();
    JourneyStart start;
    start.projectMotors = 3;
    StartMotors(start);
    const std::string other = WriteProject("Other", "Other");
    const std::string source = dir / "Move.tqs";
    std::ofstream(source) << "a=1\nEND\n";
    ASSERT_TRUE(Start(start));
    ASSERT_TRUE(OpenFile(source));
    ASSERT_TRUE(WaitFor([&] { return ActiveDocument() != nullptr; }));
    AutoAnswer("The operation finished successfully.", "OK");
    AutoAnswer("One or more Errors/Warnings were detected", "OK");
    if (round.box != HandOverRound::SelectMotor) {
        // The source belongs to motor 1: F5 asks first.
        AnswerSelectMotor(1);
        ASSERT_TRUE(Command(editor::ID_ASSOCIATE_MOTOR));
        ASSERT_TRUE(WaitFor([&] { return !editor::AssociatedMotors(&app->Session()->Project(), source).empty(); }));
    }
    ListenToMotors();

    bool runPressed = false;
    switch (round.box) {
    case HandOverRound::SelectMotor:
        AnswerWindow<CSelectMotorDlg>(
            [&](CSelectMotorDlg* d) {
                HandOver(other);
                AnswerDownloadDone([](QWidget* w) { Press(w, QStringLiteral("Close")); });
                d->AddressEdit()->setValue(1);
                d->accept();
            },
            QStringLiteral("select-motor"));
        break;
    case HandOverRound::CompileQuestion:
        Answer([&](QWidget* box) {
            EXPECT_TRUE(box->findChild<QLabel*>(QStringLiteral("1069"))->text().startsWith(
                QStringLiteral("Do you want to Compile and Download the file")));
            HandOver(other);
            AnswerDownloadDone([](QWidget* w) { Press(w, QStringLiteral("Close")); });
            Press(box, QStringLiteral("Yes"));
        });
        break;
    case HandOverRound::DownloadDone:
        AutoAnswer("Do you want to Compile and Download the file", "Yes");
        AnswerDownloadDone([&](QWidget* w) {
            HandOver(other);
            runPressed = true;
            Click(w, 1076);
        });
        break;
    }
    ASSERT_TRUE(Command(editor::ID_COMPILE_TRANSMIT_TQX));

    // The download reached motor 1 as chosen; Run too, after its box.
    EXPECT_TRUE(WaitFor([&] { return Motor(0, [](vqxsim::SimMotor& m) { return m.Program().Valid(); }); }, 30000));
    if (round.box == HandOverRound::DownloadDone) {
        EXPECT_TRUE(runPressed);
        bool ran = false;
        for (const Heard& h : TakeHeard())
            ran = ran || (h.address == 1 && h.command == "RUN");
        EXPECT_TRUE(ran) << "Run did not reach motor 1";
    }
    // Then the other project, shown.
    EXPECT_TRUE(WaitFor([&] { return app->Session()->Project().FileName == other; }, 20000))
        << app->Session()->Project().FileName;
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(WaitFor([&] { return frame->MdiArea()->subWindowList().isEmpty(); })) << "the old project's source stays";
    EXPECT_TRUE(WaitFor([&] { return frame->windowTitle().startsWith(QStringLiteral("Other")); }))
        << frame->windowTitle().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Boxes, HandOverJourney,
                         ::testing::Values(HandOverRound{"SelectMotor", HandOverRound::SelectMotor},
                                           HandOverRound{"CompileQuestion", HandOverRound::CompileQuestion},
                                           HandOverRound{"DownloadDone", HandOverRound::DownloadDone}),
                         [](const ::testing::TestParamInfo<HandOverRound>& info) { return std::string(info.param.name); });

namespace {

std::string Compiled(const std::string& source)
{
    CScanner scanner;
    scanner.Scan(source, "450");
    return scanner.CompiledImage();
}

} // namespace

// F7 on a long source while the disk is full: the earlier compiled program stays whole (never a
// torn one that could be downloaded into a motor), no half file is left beside it, and the
// information view says why; with room again, F7 replaces it with the new program.
TEST_F(EditorJourney, CompilingOntoAFullDiskLeavesTheEarlierProgramWhole)
{
    constexpr rlim_t kRoomLeft = 4096;
    const std::string source = dir / "big.tqs";
    const std::string compiled = dir / "big.tqx";
    std::string text;
    for (int i = 0; i < 700; ++i)
        text += "a=" + std::to_string(100000 + i) + "\nb=a+" + std::to_string(i) + "\n";
    text += "END\n";
    std::ofstream(source, std::ios::binary) << text;
    const std::string earlier = Compiled("a=1\nEND\n");
    std::ofstream(compiled, std::ios::binary) << earlier;
    const std::string expected = Compiled(text);
    ASSERT_GT(expected.size(), 2 * kRoomLeft) << "the new program must not fit in the room left";

    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenFile(source));
    ASSERT_TRUE(WaitFor([&] { return ActiveDocument() != nullptr; }));
    auto pressF7 = [&] {
        QWidget* view = ActiveDocument();
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        view->setFocus();
        QTest::keyClick(frame->focusWidget() ? frame->focusWidget() : view, Qt::Key_F7);
    };
    auto leftovers = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename().string().rfind(".big.tqx", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    };

    AutoAnswer(ui::kProblemsMessage, "OK");
    {
        FullDisk full(kRoomLeft);
        ASSERT_TRUE(full.Set());
        pressF7();
        EXPECT_TRUE(WaitFor([&] { return InfoHas("Finished. 1 error"); }, 20000));
    }
    EXPECT_TRUE(InfoHas("Cannot open the file to write! (" + compiled + ")"));
    EXPECT_EQ(ReadBytes(compiled), earlier) << "the earlier program is no longer whole";
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();

    AutoAnswer(ui::kSuccessMessage, "OK");
    pressF7();
    EXPECT_TRUE(WaitFor([&] { return InfoHas("Finished. No errors"); }, 20000));
    EXPECT_EQ(ReadBytes(compiled), expected) << "F7 with room again writes the new program";
    EXPECT_TRUE(leftovers().empty());
}

// A source handed over by a second start while the start playground is VQX's only window: the main
// window comes up as "Show VQX" brings it (the project's start-up opens the port it left open and
// runs its "startup" macro, the playground closes), then the source opens in front of it.
TEST_F(EditorJourney, AHandOverBehindTheStartPlaygroundGoesThroughShowVqx)
{
    StartMotors();
    const std::string project = WriteProject("Chain", "Chain", "2a=123");
    platform::AppProfile().WriteString("Workspace", "LastWSP", project);
    const std::string source = dir / "Handed.tqs";
    std::ofstream(source) << "a=2\nEND\n";
    JourneyStart start;
    start.chainProject = false;
    start.startPlayground = true;
    ASSERT_TRUE(Start(start));
    ASSERT_EQ(app->Session()->Project().FileName, project);
    auto playground = [&] { return dynamic_cast<tools::gui::CPlaygroundDlg*>(frame->Playground()); };
    ASSERT_NE(playground(), nullptr);
    ASSERT_FALSE(frame->isVisible());
    EXPECT_FALSE(app->Session()->Project().Port(0)->isOpen) << "the start-up ran behind the playground";

    ASSERT_TRUE(SecondStart({QString::fromStdString(source)}));
    EXPECT_TRUE(WaitFor([&] { return ActiveDocument() != nullptr; }, 20000)) << "the source did not open";
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(WaitFor([&] { return playground() == nullptr; })) << "the start playground stays";
    EXPECT_TRUE(app->Session()->Project().Port(0)->isOpen) << "the port the project left open stays closed";
    EXPECT_TRUE(WaitFor([&] { return Motor(1, [](vqxsim::SimMotor& m) { return m.Var("a"); }) == 123; }))
        << "the \"startup\" macro did not run";
    EXPECT_EQ(app->Session()->Project().FileName, project);
}
