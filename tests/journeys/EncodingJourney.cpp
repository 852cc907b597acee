// One text rule through the program: a port name stored with an 8-bit character (Windows-1252
// "ö") shows as that letter in the terminal's tab, the configuration tree and the analyzer's tab,
// a typed "Ä" goes to the motors as its one byte and comes back as the letter, and the project is
// saved with the name's bytes as they were. A file's name, in any language, is shown as the file
// system names it wherever the program names the file.

#include "JourneyRig.h"
#include "FullDisk.h"

#include "app/editor/EditorCommands.h"
#include "app/frame/gui/ProjectSession.h"
#include "app/project/TerminalMenu.h"
#include "app/setup/gui/AnalyzerWnd.h"
#include "app/shell/gui/PageDlg.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QWindow>
#include <QTabBar>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <iterator>

class EncodingJourney : public Journey {};

TEST_F(EncodingJourney, AnEightBitNameThroughTreeTerminalAnalyzerAndTheSavedProject)
{
    JourneyStart start;
    start.portName = "F\xf6rderband";
    ASSERT_TRUE(Start(start));
    const QString name = QString::fromUtf8("F\u00f6rderband");
    EXPECT_EQ(Terminal().Tabs()->tabText(0), name);
    EXPECT_TRUE(TreeText(0).startsWith(name + QLatin1Char(' '))) << TreeText(0).toStdString();
    auto* analyzer = static_cast<CSerialDataAnalyzerWnd*>(frame->AnalyzerBar()->widget());
    ASSERT_NE(analyzer, nullptr);
    auto* analyzerTabs = analyzer->findChild<QTabBar*>();
    ASSERT_NE(analyzerTabs, nullptr);
    EXPECT_EQ(analyzerTabs->tabText(0), name);

    // Typed, sent as one byte, echoed back by the chain and shown as the letter.
    auto heard = std::make_shared<std::string>();
    Motor(0, [heard](vqxsim::SimMotor& m) {
        m.rawInputHook = [heard](vqxsim::SimMotor&, uint8_t byte) {
            heard->push_back(static_cast<char>(byte));
            return false;
        };
        return 0;
    });
    const int before = TerminalText().size();
    Type(QString::fromUtf8("x=\u00c4"));
    EXPECT_TRUE(WaitFor([&] { return Motor(0, [heard](vqxsim::SimMotor&) { return heard->find("x=\xc4") != std::string::npos; }); }))
        << Motor(0, [heard](vqxsim::SimMotor&) { return *heard; });
    EXPECT_TRUE(TerminalText().mid(before).contains(QString::fromUtf8("x=\u00c4")));

    // Saved: the name's bytes as they were (never UTF-8).
    frame->Project().Save();
    std::ifstream in(ProjectFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("F\xf6rderband"), std::string::npos);
    EXPECT_EQ(bytes.find("F\xc3\xb6rderband"), std::string::npos);
    Snapshot(frame, "encoding-journey");
}

TEST_F(EncodingJourney, AFileIsNamedAsTheFileSystemNamesItWhereverItIsShown)
{
    JourneyStart start;
    start.projectMotors = 1;
    ASSERT_TRUE(Start(start));
    const QString name = QString::fromUtf8("W\u00e4rme \u65e5 \u00fc");
    auto file = [&](const char* extension) { return QString::fromStdString(dir / (name + extension).toStdString()); };
    const QString source = file(".tqs");
    std::vector<std::pair<QString, QString>> shown; // what a place shows, the name it must hold
    std::optional<FullDisk> full;
    // The user from `act` to the box it brings: the chooser gets `path` (the disk is full from then
    // on with `fill`), Qt's question to replace it Yes, the motor chooser motor 1; the box's text is
    // kept and it gets `button`.
    auto box = [&](const QString& expected, const std::function<void()>& act, const QString& path = {}, bool fill = false,
                   const char* button = "OK") {
        const size_t before = shown.size();
        auto user = std::make_shared<std::function<void(QWidget*)>>();
        *user = [&, user = std::weak_ptr(user), expected, path, fill, button](QWidget* w) {
            const auto next = [this, user] {
                if (const auto self = user.lock())
                    Answer(*self);
            };
            if (auto* motors = qobject_cast<CSelectMotorDlg*>(w)) {
                motors->AddressEdit()->setValue(1);
                next();
                motors->accept();
            } else if (auto* chooser = qobject_cast<QFileDialog*>(w)) {
                chooser->selectFile(path);
                if (QFileInfo::exists(path))
                    WhenModal([next](QWidget* question) { next(); Press(question, QStringLiteral("Yes")); });
                else
                    next();
                static_cast<QDialog*>(chooser)->accept();
                if (fill)
                    full.emplace(1);
            } else {
                full.reset();
                auto* label = w->findChild<QLabel*>(QStringLiteral("1069"));
                shown.push_back({label ? label->text() : w->windowTitle(), expected});
                Press(w, QString::fromLatin1(button));
            }
        };
        if (fill && path.isEmpty())
            full.emplace(1);
        Answer(*user);
        act();
        EXPECT_TRUE(WaitFor([&] { return shown.size() > before; }, 20000)) << expected.toStdString();
    };

    // A source saved under the name, scanned: its title, the compiler's lines, its place in the tree.
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    QMdiSubWindow* window = frame->MdiArea()->activeSubWindow();
    auto* view = qobject_cast<QPlainTextEdit*>(ActiveDocument());
    ASSERT_NE(view, nullptr);
    QTest::keyClicks(view, QStringLiteral("FOO=3"));
    AnswerFile(source.toStdString());
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    AutoAnswer(QString::fromLatin1(ui::kProblemsMessage), QStringLiteral("OK"));
    ASSERT_TRUE(Command(editor::ID_SCAN_FOR_ERRORS));
    ASSERT_TRUE(WaitFor([&] { return InfoHas("Undefined symbol"); })) << InfoDump();
    QString information; // as the Information view lists it
    for (QTreeWidgetItem* line : frame->InfoBar()->List()->findItems(QString(), Qt::MatchContains))
        information += line->text(0) + "\t" + line->text(1) + "\n";
    AnswerSelectMotor(1);
    ASSERT_TRUE(Command(editor::ID_ASSOCIATE_MOTOR));
    shown.insert(shown.end(), {{frame->windowHandle()->title(), name + QStringLiteral(".tqs")},
                               {information, QStringLiteral("\tScanning \"%1.tqs\"").arg(name)},
                               {information, source + QStringLiteral("(1):\t")},
                               {TreeText(0, 0, 0), name + QStringLiteral(".tqs")}});
    // The questions and refusals that name it (beside a motor's name, the system's reason).
    box(QStringLiteral("\"%1\" is already associated with the motor \"").arg(source), [&] { Command(editor::ID_ASSOCIATE_MOTOR); });
    QTest::keyClicks(view, QStringLiteral("0"));
    box(QStringLiteral("Cannot write the file \"%1\": %2.").arg(source, QString::fromLocal8Bit(std::strerror(EFBIG))),
        [&] { Command(cmd::ID_FILE_SAVE); }, {}, true);
    ShowBar(frame->TerminalBar(), cmd::ID_VIEW_TERMINAL);
    ASSERT_TRUE(Command(cmd::ID_VIEW_ANALYZER));
    ASSERT_TRUE(TypeAndWait(QStringLiteral("a=1"), QStringLiteral("a=1"))); // something to save
    auto* analyzer = static_cast<CSerialDataAnalyzerWnd*>(frame->AnalyzerBar()->widget());
    box(QStringLiteral("\"%1\":\nanother window shows this file (\"%2.tqs\").").arg(source, name),
        [&] { analyzer->OnCommand(35152); }, source);
    box(QStringLiteral("Cannot write the file \"%1\".").arg(file(".ssf")), [&] { analyzer->OnCommand(35152); }, file(".ssf"), true);
    box(QStringLiteral("Cannot write the file \"%1\".").arg(file(".trm")), [&] { Command(terminalmenu::kSave); }, file(".trm"), true);
    box(QStringLiteral("Save changes to %1.tqs?").arg(name), [&] { window->close(); }, {}, false, "No");

    // A project named "W\u00e4rme": its folder and file in the file system's UTF-8, the name as the
    // project file keeps it, the title and the recent projects.
    QString location;
    AnswerWindow<CPageDlg>(
        [&](CPageDlg* page) {
            auto* edit = page->findChild<QLineEdit*>(QStringLiteral("1023"));
            edit->selectAll();
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString::fromUtf8("W\u00e4rme"), Qt::NoModifier);
            location = page->findChild<QLineEdit*>(QStringLiteral("1001"))->text();
            AutoAnswer(QStringLiteral("automatically detect the motors"), QStringLiteral("No"));
            QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        },
        QStringLiteral("new-project"));
    frame->Project().Save(); // the association: nothing to ask when the project changes
    ASSERT_TRUE(Command(cmd::ID_NEW_PROJECT));
    const QString project = location + QString::fromUtf8("/W\u00e4rme.spj");
    ASSERT_TRUE(WaitFor([&] { return app->Session()->Project().FileName == project.toStdString(); })) << app->Session()->Project().FileName;
    EXPECT_NE(ReadBytes(project.toStdString()).find("W\xe4rme"), std::string::npos) << "the name as the project file keeps it";
    auto* recent = frame->menuBar()->findChild<QMenu*>(QStringLiteral("Recent Projects"));
    ASSERT_NE(recent, nullptr);
    Q_EMIT static_cast<QMenu*>(recent->parent())->aboutToShow();
    shown.insert(shown.end(), {{location, QString::fromUtf8("/W\u00e4rme")},
                               {frame->windowHandle()->title(), QString::fromUtf8("W\u00e4rme - ")},
                               {recent->actions().value(0) ? recent->actions()[0]->text() : QString(), project.section(QLatin1Char('/'), -1)}});
    for (const auto& [text, expected] : shown)
        EXPECT_TRUE(text.contains(expected)) << "\"" << text.toStdString() << "\" does not hold \"" << expected.toStdString() << "\"";
    EXPECT_EQ(shown.size(), 13u);
}
