// Every command that writes a file the user chose, against every kind of place it can be sent: a
// new name, a file that exists, a file another window shows, another project's folder, the open
// project's own folder, a folder that may not be written, a full disk. Nothing is replaced without
// a question that names it, a file keeps one window, a refusal says why, and what is on the disk
// afterwards is whole: the earlier file or the whole new one, never a piece, never a stray file.

#include "JourneyRig.h"
#include "FullDisk.h"

#include "app/frame/gui/ProjectSession.h"
#include "app/framework/gui/DocTemplates.h"
#include "app/framework/gui/SameFile.h"
#include "app/project/TerminalMenu.h"
#include "app/setup/gui/AnalyzerWnd.h"
#include "app/setup/gui/CommWizardDlg.h"
#include "app/shell/gui/PageDlg.h"
#include "app/tools/ChartView.h"
#include "app/tools/MonitorForm.h"
#include "app/tools/gui/ChartViewDlg.h"
#include "app/tools/gui/MonitorDlg.h"
#include "app/tools/gui/MotorMonitorPage.h"
#include "app/tools/gui/MotorViewDlg.h"
#include "app/tools/MotorMonitorPageForm.h"
#include "app/tuning/TunerForm.h"
#include "app/tuning/TuningFile.h"
#include "app/tuning/gui/TunerDlg.h"
#include "app/tools/WatchList.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {

enum class Writer {
    SourceSaveAs,
    SourceSave,
    MonitorSaveAs,
    ViewMonitorSaveAs,
    ChartSaveAs,
    TunerSaveAs,
    AnalyzerSave,
    TerminalSave,
    SaveProjectAs,
    NewProject,
    WizardNewProject
};
enum class Target { NewName, ExistingFile, ShownElsewhere, OtherProject, OwnProject, ReadOnlyFolder, FullDisk };

struct SaveRow {
    std::string name;
    Writer writer;
    Target target;
    // What the user meets after the command, in order: "chooser" (the file chooser), "page" (the
    // project name dialog), "question:<text>" (the chooser's question before a file is replaced),
    // "box:<text>" (a message): <text> is a part of what it says.
    std::vector<std::string> seen;
    // The target holds the command's work afterwards; else it is exactly as it was (or absent).
    bool written;
};

void PrintTo(const SaveRow& row, std::ostream* os) { *os << row.name; }

bool IsProjectWriter(Writer w) { return w == Writer::SaveProjectAs || w == Writer::NewProject || w == Writer::WizardNewProject; }
// The writers that need a motor the project knows (the tuner reads its gains, a view shows it).
bool NeedsMotor(Writer w) { return w == Writer::TunerSaveAs || w == Writer::ViewMonitorSaveAs; }

const char* Extension(Writer w)
{
    switch (w) {
    case Writer::MonitorSaveAs: return ".mon";
    case Writer::ViewMonitorSaveAs: return ".mtf";
    case Writer::ChartSaveAs: return ".sch";
    case Writer::TunerSaveAs: return ".stf";
    case Writer::AnalyzerSave: return ".ssf";
    case Writer::TerminalSave: return ".trm";
    default: return ".tqs";
    }
}

constexpr const char* kOldBytes = "' the earlier file, whole\nEND\n";
constexpr const char* kTyped = "a=12345";
constexpr uid_t kNobody = 65534;

} // namespace

class SaveTargetsJourney : public Journey, public ::testing::WithParamInterface<SaveRow> {
protected:
    void TearDown() override
    {
        Release();
        std::error_code ec;
        std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_all, ec);
        Journey::TearDown();
    }

    // ---- the place the row writes to ----
    std::string TargetFile() const
    {
        const SaveRow& row = GetParam();
        switch (row.target) {
        case Target::ShownElsewhere: return dir / "shown.tqs";
        case Target::ReadOnlyFolder: return dir / (std::string("ro/out") + Extension(row.writer));
        default: return dir / (std::string("out") + Extension(row.writer));
        }
    }
    // The project name page's name and location for a project writer.
    std::pair<std::string, std::string> ProjectPlace() const
    {
        switch (GetParam().target) {
        case Target::OtherProject: return {"Other", dir / "Other"};
        case Target::OwnProject: return {"Chain", std::filesystem::path(ProjectFile()).parent_path().string()};
        case Target::ExistingFile: return {"afile", dir / "afile"};
        case Target::ReadOnlyFolder: return {"P", dir / "ro/P"};
        case Target::FullDisk: return {"Full", dir / "Full"};
        default: return {"Fresh", dir / "Fresh"};
        }
    }
    // The file whose bytes must stay as they were when nothing is written.
    std::string Guarded() const
    {
        if (!IsProjectWriter(GetParam().writer))
            return TargetFile();
        switch (GetParam().target) {
        case Target::OtherProject: return dir / "Other/Other.spj";
        case Target::ExistingFile: return dir / "afile";
        default: return ProjectFile();
        }
    }

    // ---- the user, answering whatever comes ----
    // Every dialog of the command is answered here and noted in `seen`: the chooser gets the
    // target, the name page the row's name and folder (shown again: Cancel), the chooser's
    // question Yes, a message OK (No to a question). The full disk or the folder that may not be
    // written come right after the chooser or the page and go at the next dialog.
    void AnswerEverything()
    {
        answersDialog = [](QWidget*) { return true; };
        m_answerer = std::make_unique<QTimer>();
        QObject::connect(m_answerer.get(), &QTimer::timeout, [this] {
            m_busy.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->inherits("CWaitDlg") || m_busy.contains(w))
                return;
            m_busy.append(QPointer<QWidget>(w));
            Release();
            // The act runs outside this timer's call, so that a dialog it opens is answered too.
            QTimer::singleShot(qobject_cast<QFileDialog*>(w) ? 100 : 0, w, [this, w] { Act(w); });
        });
        m_answerer->start(20);
    }
    void Act(QWidget* w)
    {
        const SaveRow& row = GetParam();
        if (auto* chooser = qobject_cast<QFileDialog*>(w)) {
            seen.push_back("chooser");
            // The name typed into the chooser's own field, as the user does (the chooser fills
            // in its proposed name once it has read the folder).
            const std::filesystem::path target = TargetFile();
            chooser->setDirectory(QString::fromStdString(target.parent_path().string()));
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                ADD_FAILURE() << "no name field in the chooser";
                Decline(chooser);
                return;
            }
            name->setText(QString::fromStdString(target.filename().string()));
            static_cast<QDialog*>(chooser)->accept();
            if (!chooser->isVisible())
                Arm(row.target);
            return;
        }
        if (auto* wizard = qobject_cast<CCommWizardDlg*>(w)) {
            seen.push_back("wizard");
            MakeNewProjectInWizard(wizard);
            return;
        }
        if (auto* page = qobject_cast<CPageDlg*>(w)) {
            seen.push_back("page");
            const auto [name, location] = ProjectPlace();
            if (++m_pages > 1) {
                // Again after a refusal: with what the user entered.
                EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("1023"))->text().toStdString(), name);
                page->reject();
                return;
            }
            page->findChild<QLineEdit*>(QStringLiteral("1023"))->setText(QString::fromStdString(name));
            page->findChild<QLineEdit*>(QStringLiteral("1001"))->setText(QString::fromStdString(location));
            Arm(row.target);
            QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
            return;
        }
        if (auto* question = qobject_cast<QMessageBox*>(w)) {
            seen.push_back("question:" + question->text().toStdString());
            question->button(QMessageBox::Yes) ? question->button(QMessageBox::Yes)->click() : Decline(question);
            return;
        }
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("1069"))) {
            seen.push_back("box:" + label->text().toStdString());
            Decline(w); // OK, or No to a question
            return;
        }
        seen.push_back("other:" + w->windowTitle().toStdString());
        Decline(w);
    }
    // Communication > Setup wizard: the chain's port only, Continue to the motors it finds (more
    // than the project knows: the decision page), "Make a new Project", Finish. The project name
    // page and what follows are answered as they come; a wizard still open after them (its new
    // project refused or not written) is cancelled, as the user gives up.
    void MakeNewProjectInWizard(CCommWizardDlg* wizard)
    {
        const QPointer<CCommWizardDlg> self(wizard);
        auto* next = wizard->findChild<QPushButton*>(QStringLiteral("1147"));
        QTest::mouseClick(next, Qt::LeftButton);
        const bool chain = OnlyTheChainInWizard(wizard->findChild<QTableWidget*>(QStringLiteral("1003")));
        if (chain)
            QTest::mouseClick(next, Qt::LeftButton);
        if (!self || self->CurrentPage() != 5) {
            ADD_FAILURE() << "the wizard's decision page did not come (chain port listed: " << chain << ")";
            Decline(self);
            return;
        }
        auto* newProject = wizard->findChild<QRadioButton*>(QStringLiteral("1233"));
        newProject->click(); // the page was just laid out: a click by its position may miss it
        EXPECT_TRUE(newProject->isVisible() && newProject->isChecked());
        QTest::mouseClick(next, Qt::LeftButton);
        if (self && self->isVisible()) {
            seen.push_back("wizard");
            self->reject();
        }
    }
    // The full disk, or the user's own rights on a folder that only root may write past (the
    // journey may run as root: the rights of the program's thread are those of another user).
    void Arm(Target target)
    {
        if (target == Target::FullDisk)
            m_full.emplace(1);
        if (target == Target::ReadOnlyFolder && ::geteuid() == 0) {
            ::setfsuid(kNobody);
            m_asNobody = true;
        }
    }
    void Release()
    {
        m_full.reset();
        if (m_asNobody) {
            ::setfsuid(0);
            m_asNobody = false;
        }
    }

    // ---- what the user sees ----
    // The windows of the frame that show `path`: documents and monitor windows.
    int WindowsShowing(const std::string& path) const
    {
        int count = 0;
        const QString wanted = QString::fromStdString(path);
        for (QMdiSubWindow* w : frame->MdiArea()->subWindowList())
            if (auto* child = qobject_cast<fw::CChildFrame*>(w); child && fw::SameFile(child->PathName(), wanted))
                ++count;
        for (int i = 0; i < shell::kToolSlots; ++i)
            if (auto* monitor = dynamic_cast<CMonitorDlg*>(frame->MonitorWindow(i)))
                count += fw::SameFile(QString::fromStdString(monitor->Form().FilePath()), wanted) ? 1 : 0;
        if (auto* chart = dynamic_cast<CChartViewDlg*>(frame->ChartView()))
            count += fw::SameFile(QString::fromStdString(chart->Form().FilePath()), wanted) ? 1 : 0;
        if (auto* tuner = dynamic_cast<tuning::gui::CTunerDlg*>(frame->Tuner()))
            count += fw::SameFile(QString::fromStdString(tuner->Form().SavePath()), wanted) ? 1 : 0;
        return count;
    }
    // Temporary files of an atomic write left in a folder.
    std::vector<std::string> Leftovers(const std::string& folder) const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                names.push_back(entry.path().string());
        return names;
    }
    CSerialDataAnalyzerWnd& Analyzer() const { return *static_cast<CSerialDataAnalyzerWnd*>(frame->AnalyzerBar()->widget()); }

    std::vector<std::string> seen;
    std::optional<FullDisk> m_full;
    bool m_asNobody = false;
    int m_pages = 0;
    QList<QPointer<QWidget>> m_busy;
    std::unique_ptr<QTimer> m_answerer;
};

TEST_P(SaveTargetsJourney, NothingIsReplacedWithoutAQuestionAndWhatIsOnTheDiskIsWhole)
{
    const SaveRow& row = GetParam();
    JourneyStart start;
    if (NeedsMotor(row.writer))
        start.projectMotors = 3;
    ASSERT_TRUE(Start(start));
    const std::string projectBytes = ReadBytes(ProjectFile());
    // The places: another project, a file in the way, a folder no one but root may write.
    std::filesystem::create_directories(dir / "Other");
    std::ofstream(dir / "Other/Other.spj", std::ios::binary) << "another project's file\n";
    std::ofstream(dir / "afile", std::ios::binary) << kOldBytes;
    std::filesystem::create_directories(dir / "ro");
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                 std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    if (row.target == Target::ExistingFile || row.target == Target::FullDisk || row.target == Target::ShownElsewhere)
        if (!IsProjectWriter(row.writer))
            std::ofstream(TargetFile(), std::ios::binary) << kOldBytes;
    if (row.target == Target::ShownElsewhere) {
        ASSERT_TRUE(OpenFile(TargetFile()));
    }
    const std::string guarded = Guarded();
    const bool guardedExisted = std::filesystem::exists(guarded);
    const std::string before = ReadBytes(guarded);

    // The window whose work is written.
    QPlainTextEdit* source = nullptr;
    CMonitorDlg* monitor = nullptr;
    CChartViewDlg* chart = nullptr;
    tuning::gui::CTunerDlg* tuner = nullptr;
    CMotorViewDlg* view = nullptr;
    if (NeedsMotor(row.writer)) {
        ASSERT_TRUE(TypeAndWait(QStringLiteral("1RP"), QStringLiteral("0"))); // motor 1 is the terminal's
    }
    switch (row.writer) {
    case Writer::SourceSaveAs:
    case Writer::SourceSave:
        ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
        ASSERT_TRUE(WaitFor([&] { return (source = qobject_cast<QPlainTextEdit*>(ActiveDocument())) != nullptr; }));
        QTest::keyClicks(source, QString::fromLatin1(kTyped));
        break;
    case Writer::MonitorSaveAs:
        ASSERT_TRUE(Command(cmd::ID_NEW_MONITOR));
        ASSERT_TRUE(WaitFor([&] { return (monitor = Find<CMonitorDlg>()) != nullptr; }));
        break;
    case Writer::ChartSaveAs:
        ASSERT_TRUE(Command(cmd::ID_CHART_VIEW));
        ASSERT_TRUE(WaitFor([&] { return (chart = Find<CChartViewDlg>()) != nullptr; }));
        break;
    case Writer::TunerSaveAs:
        ASSERT_TRUE(Command(cmd::ID_TUNER));
        ASSERT_TRUE(WaitFor([&] { return (tuner = dynamic_cast<tuning::gui::CTunerDlg*>(frame->Tuner())) != nullptr; }));
        break;
    case Writer::ViewMonitorSaveAs:
        AnswerSelectMotor(1);
        ASSERT_TRUE(Command(cmd::ID_MOTOR_VIEW));
        ASSERT_TRUE(WaitFor([&] { return (view = dynamic_cast<CMotorViewDlg*>(frame->MotorView(0))) != nullptr; }));
        ASSERT_NE(view->Motor(), nullptr);
        break;
    case Writer::AnalyzerSave:
        ShowBar(frame->TerminalBar(), cmd::ID_VIEW_TERMINAL);
        ASSERT_TRUE(Command(cmd::ID_VIEW_ANALYZER));
        ASSERT_TRUE(TypeAndWait(QString::fromLatin1(kTyped), QString::fromLatin1(kTyped)));
        break;
    case Writer::TerminalSave:
        ShowBar(frame->TerminalBar(), cmd::ID_VIEW_TERMINAL);
        ASSERT_TRUE(TypeAndWait(QString::fromLatin1(kTyped), QString::fromLatin1(kTyped)));
        break;
    default: break;
    }
    const QString monitorTitle = monitor ? monitor->windowTitle() : QString();

    AnswerEverything();
    switch (row.writer) {
    case Writer::SourceSaveAs: ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS)); break;
    case Writer::SourceSave: ASSERT_TRUE(Command(cmd::ID_FILE_SAVE)); break;
    case Writer::MonitorSaveAs: monitor->RunCommand(tools::monitor::ID_WATCH_SAVE_AS); break;
    case Writer::ViewMonitorSaveAs: view->MonitorPage()->RunCommand(tools::monitorpage::ID_SAVE_AS); break;
    case Writer::ChartSaveAs: chart->OnCommand(chartview::ID_SAVE_AS); break;
    case Writer::TunerSaveAs: tuner->OnCommand(tuning::tuner::kCmdSaveAs); break;
    case Writer::AnalyzerSave: ASSERT_TRUE(Analyzer().OnCommand(35152)); break;
    case Writer::TerminalSave: ASSERT_TRUE(Command(terminalmenu::kSave)); break;
    case Writer::SaveProjectAs: ASSERT_TRUE(Command(cmd::ID_SAVE_PROJECT_AS)); break;
    case Writer::NewProject: ASSERT_TRUE(Command(cmd::ID_NEW_PROJECT)); break;
    case Writer::WizardNewProject: ASSERT_TRUE(Command(cmd::ID_COMM_WIZARD)); break;
    }
    Release();
    m_answerer.reset();

    // What the user met.
    std::string met;
    for (const std::string& s : seen)
        met += "\n  " + s;
    EXPECT_EQ(seen.size(), row.seen.size()) << met;
    for (size_t i = 0; i < std::min(seen.size(), row.seen.size()); ++i) {
        EXPECT_EQ(seen[i].rfind(row.seen[i].substr(0, row.seen[i].find(':')), 0), 0u) << met;
        const size_t colon = row.seen[i].find(':');
        if (colon != std::string::npos) {
            EXPECT_NE(seen[i].find(row.seen[i].substr(colon + 1)), std::string::npos)
                << "expected \"" << row.seen[i] << "\"" << met;
        }
        // A question before a file is replaced names the file.
        if (seen[i].rfind("question:", 0) == 0) {
            EXPECT_NE(seen[i].find(std::filesystem::path(TargetFile()).filename().string()), std::string::npos) << met;
        }
    }

    // What is on the disk.
    if (!IsProjectWriter(row.writer)) {
        const std::string after = ReadBytes(TargetFile());
        if (row.written) {
            EXPECT_NE(after, before);
            EXPECT_FALSE(after.empty());
            // Whole: a rich-text file to its closing brace (a source holds what was typed); a
            // tuning file or a template reads back.
            if (tuner) {
                EXPECT_TRUE(tuning::ReadTuningFile(TargetFile()).content.has_value());
            } else if (view) {
                EXPECT_EQ(tools::CWatchList().Load(TargetFile(), false), "");
            } else if (row.writer != Writer::MonitorSaveAs && row.writer != Writer::ChartSaveAs) {
                EXPECT_EQ(after.rfind("{\\rtf", 0), 0u) << after.substr(0, 40);
                EXPECT_EQ(after.substr(after.find_last_not_of("\r\n") == std::string::npos ? 0 : after.find_last_not_of("\r\n")), "}\r\n");
            }
            if (source) {
                EXPECT_NE(after.find(kTyped), std::string::npos) << after;
            }
        } else {
            EXPECT_EQ(after, before) << "the file is no longer what it was";
            EXPECT_EQ(std::filesystem::exists(TargetFile()), guardedExisted);
        }
        EXPECT_TRUE(Leftovers(std::filesystem::path(TargetFile()).parent_path()).empty());
        // One file, one window: the writer's window shows the file only when it was written.
        if (source) {
            EXPECT_EQ(fw::SameFile(qobject_cast<fw::CChildFrame*>(frame->MdiArea()->activeSubWindow())->PathName(),
                                   QString::fromStdString(TargetFile())),
                      row.written);
        }
        if (monitor) {
            EXPECT_EQ(monitor->windowTitle() != monitorTitle, row.written) << monitor->windowTitle().toStdString();
        }
        if (chart) {
            EXPECT_EQ(fw::SameFile(QString::fromStdString(chart->Form().FilePath()), QString::fromStdString(TargetFile())),
                      row.written);
        }
        if (tuner) {
            EXPECT_EQ(tuner->Form().SavePath() == TargetFile(), row.written) << tuner->Form().SavePath();
        }
        if (view) {
            EXPECT_EQ(view->Motor()->UserTemplateFile == TargetFile(), row.written) << view->Motor()->UserTemplateFile;
        }
        EXPECT_LE(WindowsShowing(TargetFile()), 1);
        if (row.target == Target::ShownElsewhere) {
            EXPECT_EQ(WindowsShowing(TargetFile()), 1);
        }
    } else {
        const auto [name, location] = ProjectPlace();
        const std::string made = location + "/" + name + ".spj";
        if (row.written) {
            EXPECT_TRUE(std::filesystem::exists(made)) << made;
            EXPECT_EQ(app->Session()->Project().FileName, made);
            if (row.writer == Writer::SaveProjectAs) {
                EXPECT_EQ(ReadBytes(ProjectFile()), projectBytes) << "the project it came from";
            }
        } else {
            EXPECT_EQ(app->Session()->Project().FileName, ProjectFile()) << "the open project stays";
            EXPECT_EQ(ReadBytes(guarded), before) << guarded << " is no longer what it was";
            EXPECT_EQ(std::filesystem::exists(guarded), guardedExisted);
            EXPECT_EQ(ReadBytes(ProjectFile()), projectBytes) << "the open project's file";
            // Nothing of the refused or failed project stays behind.
            if (row.target == Target::FullDisk || row.target == Target::ReadOnlyFolder) {
                EXPECT_FALSE(std::filesystem::exists(location)) << location;
            }
        }
        EXPECT_TRUE(Leftovers(location).empty());
    }
    // The work kept unsaved by a refusal is dropped on purpose: the program ends without asking.
    fw::CloseAllDocuments(frame->MdiArea());
    if (monitor)
        monitor->ClearModified();
    if (chart)
        chart->ClearModified();
    answersDialog = nullptr;
}

namespace {

using W = Writer;
using T = Target;
const char* const kReplace = "question:already exists";
const char* const kShown = "box:another window shows this file";
// The system's reason as the program gets it, in the language of the locale it runs in (the rows
// are made once the application object has taken the user's locale).
std::string Reason(int error) { return std::strerror(error); }
std::string Refused(int error) { return "box:Cannot make project folder.\n" + Reason(error); }
// The wizard looks on the network and the USB ports too, finds no motors there and offers to look
// again (No).
const char* const kTryAgain = "box:Do you want to try again?";

// A writer that saves to a file named in the chooser: a new name is written, a file that exists
// is replaced after the question, one another window shows is refused after it; a folder that may
// not be written and a full disk are refused with the writer's own message, `refused` (`readOnly`
// where the folder's differs; `all` false: the writer meets no file that exists and no folder
// that may not be written).
std::vector<SaveRow> FileRows(const std::string& name, Writer w, const std::string& refused = "box:Cannot open the file to write!",
                              std::string readOnly = {}, bool all = true)
{
    if (readOnly.empty())
        readOnly = refused;
    std::vector<SaveRow> rows = {{name + "NewName", w, T::NewName, {"chooser"}, true}};
    if (all)
        rows.push_back({name + "Existing", w, T::ExistingFile, {"chooser", kReplace}, true});
    rows.push_back({name + "Shown", w, T::ShownElsewhere, {"chooser", kReplace, kShown}, false});
    if (all)
        rows.push_back({name + "ReadOnly", w, T::ReadOnlyFolder, {"chooser", readOnly}, false});
    rows.push_back({name + "FullDisk", w, T::FullDisk, {"chooser", kReplace, refused}, false});
    return rows;
}

// A writer that makes a project folder: a new one is made; one that is there already (another
// project's, the open project's own, a file in the way) or may not be made is refused and the
// name page comes again; a full disk is refused. `ahead` comes before the name page, `made` after
// a project made, `gaveUp` after a refusal.
std::vector<SaveRow> ProjectRows(const std::string& name, Writer w, bool fileInTheWay, const std::vector<std::string>& ahead = {},
                                 const std::vector<std::string>& made = {}, const std::vector<std::string>& gaveUp = {})
{
    auto row = [&](const char* suffix, Target t, std::vector<std::string> met) {
        const std::vector<std::string>& after = t == T::NewName ? made : gaveUp;
        met.insert(met.begin(), ahead.begin(), ahead.end());
        met.insert(met.end(), after.begin(), after.end());
        return SaveRow{name + suffix, w, t, met, t == T::NewName};
    };
    const std::string exists = Refused(EEXIST);
    std::vector<SaveRow> rows = {row("NewName", T::NewName, {"page"}), row("OtherProject", T::OtherProject, {"page", exists, "page"}),
                                 row("OwnProject", T::OwnProject, {"page", exists, "page"})};
    if (fileInTheWay)
        rows.push_back(row("FileInTheWay", T::ExistingFile, {"page", exists, "page"}));
    rows.push_back(row("ReadOnly", T::ReadOnlyFolder, {"page", Refused(EACCES), "page"}));
    rows.push_back(row("FullDisk", T::FullDisk, {"page", "box:Error Writing file."}));
    return rows;
}

std::vector<SaveRow> Rows()
{
    std::vector<SaveRow> rows;
    for (const std::vector<SaveRow>& part : {
             // A source saved under a name (Save As, or Save of a new document).
             FileRows("SourceSaveAs", W::SourceSaveAs, "box:", "box:" + Reason(EACCES)),
             FileRows("SourceSave", W::SourceSave, "box:", {}, false),
             // The monitor window's and the chart view's Save As.
             FileRows("MonitorSaveAs", W::MonitorSaveAs), FileRows("ChartSaveAs", W::ChartSaveAs),
             // The analyzer's and the terminal's save.
             FileRows("AnalyzerSave", W::AnalyzerSave, "box:Cannot write the file"), FileRows("TerminalSave", W::TerminalSave, "box:"),
             // Save Project As and New Project: the project folder is made new, or the dialog comes again.
             ProjectRows("SaveProjectAs", W::SaveProjectAs, true),
             ProjectRows("NewProject", W::NewProject, false, {}, {"box:Do you want VQX to automatically detect the motors?"}),
             // The setup wizard's "Make a new Project": refused, the name page comes again; Cancel
             // there leaves the wizard open, and the user cancels it.
             ProjectRows("WizardNewProject", W::WizardNewProject, true, {"wizard", kTryAgain, kTryAgain}, {}, {"wizard"}),
             // The tuner's Save As, on a motor of the project, and the Save As of a motor view's
             // monitor page (its motor's template).
             FileRows("TunerSaveAs", W::TunerSaveAs), FileRows("ViewMonitorSaveAs", W::ViewMonitorSaveAs),
         })
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Writers, SaveTargetsJourney, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<SaveRow>& info) { return std::string(info.param.name); });
