// Every command that writes a file the user chose, against every kind of place it can be sent: a
// new name, a file that exists, a file another window shows, another project's folder, the open
// project's own folder or file, a folder that may not be written, a full disk, a file another
// program changed. Nothing is replaced without a question that names it, a file keeps one window,
// a refusal says why, and what is on the disk afterwards is whole: the earlier file or the whole
// new one, never a piece, never a stray file.

#include "JourneyRig.h"
#include "FullDisk.h"

#include "app/frame/gui/ProjectSession.h"
#include "app/framework/gui/DocTemplates.h"
#include "app/framework/gui/SameFile.h"
#include "app/project/TerminalMenu.h"
#include "app/setup/gui/AnalyzerWnd.h"
#include "app/setup/gui/CommWizardDlg.h"
#include "app/shell/CloseSequence.h"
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
#include "core/settings/Options.h"

#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <algorithm>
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
    ViewMonitorSave, // of a template the page opened, an item added
    ChartSaveAs,
    TunerSaveAs,
    AnalyzerSave,
    TerminalSave,
    SaveProjectAs,
    NewProject,
    WizardNewProject
};
// ShownInTool: a motor view's Monitor page shows it as its template (for a view's writer, a monitor
// window). ChangedOnDisk: the source window shows it, and another program changed it since.
enum class Target {
    NewName, ExistingFile, ShownElsewhere, ShownInTool, OtherProject, OwnProject, ReadOnlyFolder, FullDisk, ChangedOnDisk,
    ReadOnlyFile, FolderGone
};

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
bool IsViewWriter(Writer w) { return w == Writer::ViewMonitorSaveAs || w == Writer::ViewMonitorSave; }
// The rows that need a motor the project knows (the tuner reads its gains, a view shows it).
bool NeedsMotor(const SaveRow& row)
{
    return row.writer == Writer::TunerSaveAs || IsViewWriter(row.writer) || row.target == Target::ShownInTool;
}

const char* Extension(Writer w)
{
    switch (w) {
    case Writer::MonitorSaveAs: return ".mon";
    case Writer::ViewMonitorSaveAs:
    case Writer::ViewMonitorSave: return ".mtf";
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

// The user, answering whatever the commands of a row bring up.
class SaveAnswers : public Journey {
protected:
    // The file typed into a chooser, the name and folder typed into the project name page, the
    // failure armed once either is answered, and a message box's answer (OK, or No to a question).
    virtual std::string ChosenFile() const = 0;
    virtual std::pair<std::string, std::string> ProjectPlace() const = 0;
    virtual Target Armed() const = 0;
    virtual void AnswerBox(QWidget* box, const std::string&) { Decline(box); }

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
        if (auto* chooser = qobject_cast<QFileDialog*>(w)) {
            seen.push_back("chooser");
            // The name typed into the chooser's own field, as the user does (the chooser fills
            // in its proposed name once it has read the folder).
            const std::filesystem::path target = ChosenFile();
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
                Arm(Armed());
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
            Arm(Armed());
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
            AnswerBox(w, seen.back());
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

    std::vector<std::string> seen;
    std::optional<FullDisk> m_full;
    bool m_asNobody = false;
    int m_pages = 0;
    QList<QPointer<QWidget>> m_busy;
    std::unique_ptr<QTimer> m_answerer;
};

class SaveTargetsJourney : public SaveAnswers, public ::testing::WithParamInterface<SaveRow> {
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
        case Target::OwnProject:
            if (!IsProjectWriter(row.writer))
                return ProjectFile();
            [[fallthrough]];
        default: return dir / (std::string("out") + Extension(row.writer));
        }
    }
    std::string ChosenFile() const override { return TargetFile(); }
    Target Armed() const override { return GetParam().target; }
    // The project name page's name and location for a project writer.
    std::pair<std::string, std::string> ProjectPlace() const override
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
    // A motor view of the terminal's motor; with `target`, its Monitor page opens the target file.
    CMotorViewDlg* OpenView(bool target)
    {
        AnswerSelectMotor(1);
        CMotorViewDlg* view = nullptr;
        if (!Command(cmd::ID_MOTOR_VIEW) || !WaitFor([&] { return (view = dynamic_cast<CMotorViewDlg*>(frame->MotorView(0))); }))
            return nullptr;
        if (target) {
            AnswerFile(TargetFile());
            view->MonitorPage()->RunCommand(tools::monitorpage::ID_OPEN);
        }
        return view->Motor() ? view : nullptr;
    }
    CSerialDataAnalyzerWnd& Analyzer() const { return *static_cast<CSerialDataAnalyzerWnd*>(frame->AnalyzerBar()->widget()); }
};

TEST_P(SaveTargetsJourney, NothingIsReplacedWithoutAQuestionAndWhatIsOnTheDiskIsWhole)
{
    const SaveRow& row = GetParam();
    JourneyStart start;
    if (NeedsMotor(row))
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
    if (row.target == Target::ExistingFile || row.target == Target::FullDisk || row.target == Target::ShownElsewhere ||
        row.target == Target::ChangedOnDisk)
        if (!IsProjectWriter(row.writer))
            std::ofstream(TargetFile(), std::ios::binary) << kOldBytes;
    if (row.target == Target::ShownElsewhere || row.target == Target::ChangedOnDisk) {
        ASSERT_TRUE(OpenFile(TargetFile()));
    }
    if (row.target == Target::ChangedOnDisk)
        std::ofstream(TargetFile(), std::ios::binary) << "' changed by another program\n";
    if (row.target == Target::ShownInTool) {
        ASSERT_TRUE(tools::CWatchList().Save(TargetFile(), false));
    }
    CMonitorDlg* shower = nullptr;
    if (row.target == Target::ShownInTool && IsViewWriter(row.writer)) {
        ASSERT_TRUE(Command(cmd::ID_NEW_MONITOR));
        ASSERT_TRUE(WaitFor([&] { return (shower = Find<CMonitorDlg>()) != nullptr; }));
        AnswerFile(TargetFile());
        shower->RunCommand(tools::monitor::ID_WATCH_OPEN);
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
    if (NeedsMotor(row)) {
        ASSERT_TRUE(TypeAndWait(QStringLiteral("1RP"), QStringLiteral("0"))); // motor 1 is the terminal's
    }
    // The file the writer's window shows from the start.
    const bool ownFile = row.target == Target::ChangedOnDisk || (row.target == Target::ShownInTool && IsViewWriter(row.writer));
    switch (row.writer) {
    case Writer::SourceSaveAs:
    case Writer::SourceSave:
        if (!ownFile) {
            ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
        }
        ASSERT_TRUE(WaitFor([&] { return (source = qobject_cast<QPlainTextEdit*>(ActiveDocument())) != nullptr; }));
        QTest::keyClicks(source, QString::fromLatin1(kTyped));
        break;
    case Writer::MonitorSaveAs:
        ASSERT_TRUE(Command(cmd::ID_NEW_MONITOR));
        ASSERT_TRUE(WaitFor([&] { return (monitor = Find<CMonitorDlg>()) != nullptr; }));
        if (row.target == Target::ShownInTool) { // a view shows the file: its Open brings the view up instead
            ASSERT_NE(OpenView(true), nullptr);
            AnswerFile(TargetFile());
            monitor->RunCommand(tools::monitor::ID_WATCH_OPEN);
            EXPECT_EQ(monitor->Form().FilePath(), "");
        }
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
    case Writer::ViewMonitorSave:
        ASSERT_NE(view = OpenView(ownFile), nullptr);
        if (ownFile) {
            AddInItemDialog([](CWatchItemDlg*) {});
            view->MonitorPage()->RunCommand(tools::monitorpage::ID_ADD);
        }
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

    // The open project has no changes and is not saved on its way out: what meets the folder or
    // the full disk is the new project's own write.
    app->Context().Options().SaveWorkspace = !IsProjectWriter(row.writer);
    AnswerEverything();
    switch (row.writer) {
    case Writer::SourceSaveAs: ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS)); break;
    case Writer::SourceSave: ASSERT_TRUE(Command(cmd::ID_FILE_SAVE)); break;
    case Writer::MonitorSaveAs: monitor->RunCommand(tools::monitor::ID_WATCH_SAVE_AS); break;
    case Writer::ViewMonitorSaveAs: view->MonitorPage()->RunCommand(tools::monitorpage::ID_SAVE_AS); break;
    case Writer::ViewMonitorSave: view->MonitorPage()->RunCommand(tools::monitorpage::ID_SAVE); break;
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
                      row.written || ownFile);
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
            EXPECT_EQ(view->Motor()->UserTemplateFile == TargetFile(), row.written || ownFile) << view->Motor()->UserTemplateFile;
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
            // A write that failed names the file and the system's reason.
            if (row.target == Target::FullDisk) {
                EXPECT_NE(met.find("Error Writing file.\nCannot write the file \"" + made + "\": " + std::strerror(EFBIG)),
                          std::string::npos) << met;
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
    if (view)
        view->Form().Monitor().List().Modified = false;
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
             // A motor view's template and a monitor window: neither writes the file the other shows.
             // A source is not written onto the open project's file, nor over another program's change unasked.
             std::vector<SaveRow>{
                 {"MonitorSaveAsShownInView", W::MonitorSaveAs, T::ShownInTool, {"chooser", kReplace, kShown}, false},
                 {"ViewMonitorSaveShownInMonitor", W::ViewMonitorSave, T::ShownInTool, {kShown}, false},
                 {"SourceSaveAsOwnProject", W::SourceSaveAs, T::OwnProject, {"chooser", kReplace, "box:it is the file of the open project"}, false},
                 {"SourceSaveChangedOnDisk", W::SourceSave, T::ChangedOnDisk, {"box:was changed by another program"}, false}},
         })
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Writers, SaveTargetsJourney, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<SaveRow>& info) { return std::string(info.param.name); });

namespace {

enum class Way { CloseProject, OpenProject, NewProject, RecentProject, WizardNewProject, SecondStart, Exit };

struct WayOutRow {
    std::string name;
    Way way;
    Target failure; // ReadOnlyFile, ReadOnlyFolder, FullDisk or FolderGone
    bool leave;     // the user closes the project without saving; else stays with the change
};

void PrintTo(const WayOutRow& row, std::ostream* os) { *os << row.name; }

} // namespace

class WaysOutJourney : public SaveAnswers, public ::testing::WithParamInterface<WayOutRow> {
protected:
    void TearDown() override
    {
        // The project's file is writable again, so that the journey's own Exit saves it.
        Release();
        std::error_code ec;
        std::filesystem::create_directories(Folder(), ec);
        std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all, ec);
        std::filesystem::permissions(ProjectFile(), std::filesystem::perms::owner_all, ec);
        SaveAnswers::TearDown();
    }
    std::string Folder() const { return std::filesystem::path(ProjectFile()).parent_path(); }
    std::string ChosenFile() const override { return m_other; }
    std::pair<std::string, std::string> ProjectPlace() const override { return {"Fresh", dir / "Fresh"}; }
    Target Armed() const override { return GetParam().failure; }
    void AnswerBox(QWidget* box, const std::string& text) override
    {
        if (text.find(shell::kCloseUnsavedQuestion) == std::string::npos)
            return Decline(box);
        m_offers.push_back(text);
        Press(box, GetParam().leave ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    std::string m_other;
    std::vector<std::string> m_offers;
};

TEST_P(WaysOutJourney, TheProjectStaysWithItsChangeUnlessTheUserClosesItUnsaved)
{
    const WayOutRow& row = GetParam();
    StartMotors();
    m_other = WriteProject("Other", "Other");
    JourneyStart start;
    start.projectMotors = 1;
    ASSERT_TRUE(Start(start));
    CProject& project = app->Session()->Project();
    // The change: the motor renamed in its Properties.
    Answer([](QWidget* dlg) {
        dlg->findChild<QLineEdit*>(QStringLiteral("1023"))->setText(QStringLiteral("Renamed"));
        Click(dlg, 1);
    });
    ASSERT_TRUE(Tree().Select(0, 0));
    ASSERT_TRUE(Command(shell::ids::kTreeMotorProperties));
    ASSERT_EQ(project.Port(0)->motors.GetAt(0)->Name, "Renamed");
    app->RecentProjects().Add(m_other);
    Q_EMIT frame->menuBar()->findChild<QMenu*>(QStringLiteral("File"))->aboutToShow(); // lists the projects

    // The write that fails (a folder only root may write past: see Arm).
    using std::filesystem::perms;
    if (row.failure == Target::ReadOnlyFile || row.failure == Target::ReadOnlyFolder)
        std::filesystem::permissions(row.failure == Target::ReadOnlyFile ? ProjectFile() : Folder(),
                                     perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec);
    if (row.failure == Target::FolderGone)
        std::filesystem::remove_all(Folder());
    const std::string before = ReadBytes(ProjectFile());

    AnswerEverything();
    // The ways out that come without a dialog meet the failure at once (a later start's thread
    // keeps the rights it was started with: the failure comes after it).
    if (row.way == Way::CloseProject || row.way == Way::RecentProject || row.way == Way::Exit)
        Arm(row.failure);
    if (row.way == Way::SecondStart)
        QTimer::singleShot(0, frame, [this] { Arm(GetParam().failure); });
    switch (row.way) {
    case Way::CloseProject: ASSERT_TRUE(Command(cmd::ID_CLOSE_PROJECT)); break;
    case Way::OpenProject: ASSERT_TRUE(Command(cmd::ID_OPEN_PROJECT)); break;
    case Way::NewProject: ASSERT_TRUE(Command(cmd::ID_NEW_PROJECT)); break;
    case Way::RecentProject: ASSERT_TRUE(Command(cmd::ID_RECENT_PROJECT_FIRST)); break;
    case Way::WizardNewProject: ASSERT_TRUE(Command(cmd::ID_COMM_WIZARD)); break;
    case Way::SecondStart: ASSERT_TRUE(SecondStart({QString::fromStdString(m_other)})); break;
    case Way::Exit: ASSERT_TRUE(Command(cmd::ID_APP_EXIT)); break;
    }
    EXPECT_TRUE(WaitFor([&] { return !seen.empty() && !QApplication::activeModalWidget(); }, 20000));
    Release();
    m_answerer.reset();
    answersDialog = nullptr;

    // Told which file and why, with the offer to close without saving, once.
    std::string met;
    for (const std::string& s : seen)
        met += "\n  " + s;
    const int reason = row.failure == Target::FullDisk ? EFBIG : row.failure == Target::FolderGone ? ENOENT : EACCES;
    const std::string told = std::string(row.failure == Target::FullDisk ? "box:Error Writing file." : "box:Cannot write to the project file.") +
                             "\nCannot write the file \"" + ProjectFile() + "\": " + std::strerror(reason);
    ASSERT_EQ(m_offers.size(), 1u) << met;
    EXPECT_EQ(m_offers[0].rfind(told, 0), 0u) << met;
    EXPECT_EQ(ReadBytes(ProjectFile()), before) << "the project's file";
    EXPECT_GE(app->RecentProjects().Find(m_other), 0) << "the other project stays on the recent list";
    if (!row.leave) {
        EXPECT_FALSE(std::filesystem::exists(dir / "Fresh")) << "nothing of a new project is made";
        EXPECT_TRUE(frame->isVisible());
        ASSERT_EQ(project.FileName, ProjectFile());
        EXPECT_EQ(project.Port(0)->motors.GetAt(0)->Name, "Renamed");
        return;
    }
    switch (row.way) {
    case Way::CloseProject: EXPECT_TRUE(project.isDefault); break;
    case Way::NewProject:
    case Way::WizardNewProject: EXPECT_EQ(project.FileName, dir / "Fresh/Fresh.spj"); break;
    case Way::Exit: EXPECT_TRUE(frame->Closed()); break;
    default: EXPECT_EQ(project.FileName, m_other); // opened from the chooser, the list or a later start
    }
}

namespace {

// Every way out against every failing write; each way and each failure is answered both ways.
std::vector<WayOutRow> WayOutRows()
{
    const char* const ways[] = {"CloseProject", "OpenProject", "NewProject", "RecentProject", "WizardNewProject", "SecondStart", "Exit"};
    const std::pair<const char*, Target> failures[] = {
        {"ReadOnlyFile", Target::ReadOnlyFile}, {"ReadOnlyFolder", Target::ReadOnlyFolder}, {"FullDisk", Target::FullDisk}, {"FolderGone", Target::FolderGone}};
    std::vector<WayOutRow> rows;
    for (size_t w = 0; w < std::size(ways); ++w)
        for (size_t f = 0; f < std::size(failures); ++f) {
            const bool leave = (w + f) % 2 == 1;
            rows.push_back({std::string(ways[w]) + failures[f].first + (leave ? "Leave" : "Stay"), Way(w), failures[f].second, leave});
        }
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(WaysOut, WaysOutJourney, ::testing::ValuesIn(WayOutRows()),
                         [](const ::testing::TestParamInfo<WayOutRow>& info) { return info.param.name; });
