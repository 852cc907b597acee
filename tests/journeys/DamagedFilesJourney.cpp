// Every reader whose data VQX writes back, against every kind of damage a file can take: empty,
// cut short, random bytes, a count out of range, a value out of range, a type VQX does not know.
// What the reader cannot read it says when the file opens (which file, what), and every way out
// a careful user takes (closing the window or the project, Exit, each question answered by its
// default) leaves the file as it was: byte for byte, or, for the settings VQX writes at every
// exit, with every line it had.

#include "JourneyRig.h"

#include "app/frame/gui/ProjectSession.h"
#include "app/shell/LanguageFiles.h"
#include "app/tools/ChartDocument.h"
#include "app/tools/ChartView.h"
#include "app/tools/MonitorForm.h"
#include "app/tools/MotorMonitorPageForm.h"
#include "app/tools/WatchList.h"
#include "app/tools/gui/ChartViewDlg.h"
#include "app/tools/gui/MonitorDlg.h"
#include "app/tools/gui/MotorMonitorPage.h"
#include "app/tools/gui/MotorViewDlg.h"
#include "app/tuning/TunerForm.h"
#include "app/tuning/TuningFile.h"
#include "app/tuning/gui/TunerDlg.h"
#include "platform/paths/Paths.h"
#include "platform/rtf/Rtf.h"

#include <random>
#include <set>
#include <sstream>

namespace {

enum class Reader { Project, LastProject, DefaultProject, Monitor, Template, Chart, Tuner, Terminal, Analyzer, UserSettings, Languages };
enum class Damage { Empty, CutShort, Random, Count, Value, Type };

struct DamageRow {
    std::string name;
    Reader reader;
    Damage damage;
    // Parts ("|" between them) of what the user is told when the file opens; empty: nothing is told.
    std::string told;
};

void PrintTo(const DamageRow& row, std::ostream* os) { *os << row.name; }

std::string Le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The bytes of a record's field replaced: `with` at `offset` after the record's name (0: its count,
// 8: its value).
void PatchRecord(std::string& bytes, const std::string& name, size_t offset, const std::string& with)
{
    const size_t at = bytes.find(char(name.size()) + name);
    ASSERT_NE(at, std::string::npos) << name;
    bytes.replace(at + 1 + name.size() + offset, with.size(), with);
}

// The first `what` of a text replaced.
void Replace(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

// 600 more levels of keys, 88 more than a key may have.
std::string DeepKey()
{
    std::string key;
    for (int level = 0; level < 600; ++level)
        key += "\\k";
    return key;
}

// What a count, a value and a type out of range are in each kind of file: a record's field (its
// name, 0 for its count or 8 for its value, the bytes put there), or a text replaced in a text.
struct Patch {
    std::string what;
    size_t offset;
    std::string with;
};
constexpr size_t kText = std::string::npos;
const Patch kProject[] = {{"Channels", 0, Le32(0x7FFFFFFF)}, {"Address", 8, Le32(250)}, {"MotorType", 8, Le32(9999)}};
const Patch kWatch[] = {{"WatchItems", 0, Le32(0x7FFFFFFF)}, {"MotorAddress", 8, Le32(0x10000)}, {"WatchType", 8, "\xC8"}};
const Patch kChartCount = {"ChartItems", 0, Le32(0x7FFFFFFF)};
const Patch kTuning[] = {{"TuningInfo", 0, Le32(0x7FFFFFFF)}, {"Address", 8, Le32(500)}, {"TuningMode", 8, Le32(7)}};
// A key nested deeper than any key may be, a number of nine digits, a type of value VQX does not know.
const Patch kSettings[] = {{"]", kText, DeepKey() + "]"}, {"dword:", kText, "dword:1"}, {"dword:", kText, "qword:"}};
const Patch kRichText[] = {{"\\fs", kText, "\\fs2147483647000"}, {"\\cf1", kText, "\\cf999"}, {"\\b", kText, "\\zz"}};

bool IsProject(Reader r) { return r == Reader::Project || r == Reader::LastProject || r == Reader::DefaultProject; }
bool IsSettings(Reader r) { return r == Reader::UserSettings || r == Reader::Languages; }

} // namespace

class DamagedFilesJourney : public Journey, public ::testing::WithParamInterface<DamageRow> {
protected:
    Reader Kind() const { return GetParam().reader; }

    // ---- the file, as VQX writes it, then damaged ----
    std::string File() const
    {
        switch (Kind()) {
        case Reader::Project:
        case Reader::LastProject: return dir / "Kept/Kept.spj";
        case Reader::DefaultProject: return platform::UserDataPath(kDefaultProjectFile);
        case Reader::Monitor: return dir / "kept.mon";
        case Reader::Template: return dir / "kept.mtf";
        case Reader::Chart: return dir / "kept.sch";
        case Reader::Tuner: return dir / "kept.stf";
        case Reader::Terminal: return dir / "kept.trm";
        case Reader::Analyzer: return dir / "kept.ssf";
        case Reader::UserSettings: return registry.FilePath(platform::RegHive::CurrentUser);
        case Reader::Languages: return registry.FilePath(platform::RegHive::LocalMachine);
        }
        return {};
    }
    void WriteSound()
    {
        tools::CWatchList list;
        auto item = std::make_unique<CWatchItem>();
        item->Caption = "Position";
        item->Command = "RP";
        switch (Kind()) {
        case Reader::Project:
        case Reader::LastProject: WriteProject("Kept", "Kept line", {}, 3); break;
        case Reader::DefaultProject: // what the default project holds, as a project file holds it
            std::filesystem::copy_file(WriteProject("Kept", "Kept line", {}, 3), File());
            break;
        case Reader::Monitor:
        case Reader::Template:
            std::unique_ptr<CWatchItem>(list.OnAddWatchItem(item.release())); // the next item, not wanted
            ASSERT_TRUE(list.Save(File(), Kind() == Reader::Monitor));
            break;
        case Reader::Chart: {
            ChartDocument chart;
            auto* charted = new CChartItem;
            charted->Item = *item;
            chart.Items.Add(charted);
            ASSERT_TRUE(chart.Write(File()));
            break;
        }
        case Reader::Tuner: {
            const auto content = std::make_unique<tuning::TuningFileContent>();
            ASSERT_TRUE(tuning::WriteTuningFile(File(), *content));
            break;
        }
        case Reader::Terminal:
        case Reader::Analyzer: {
            platform::rtf::CharFormat bold;
            bold.bold = true;
            bold.color = platform::rtf::MakeColor(0, 0, 255);
            platform::rtf::Document text;
            text.Append("1RP\n", {});
            text.Append("12345\n", bold);
            std::ofstream(File(), std::ios::binary) << platform::rtf::Write(text);
            break;
        }
        case Reader::UserSettings: break; // the settings of the first run
        case Reader::Languages:
            registry.SetString(platform::RegHive::LocalMachine, shell::kLanguageKey, "Path", std::string(dir / ""));
            registry.SetString(platform::RegHive::LocalMachine, shell::kLanguageKey, "4.50", "450.sld");
            registry.SetString(platform::RegHive::LocalMachine, shell::kLanguageKey, "Default", "4.50");
            registry.SetDword(platform::RegHive::LocalMachine, "SOFTWARE\\Korvessan\\Scanner\\Limits", "Depth", 8);
            break;
        }
    }
    void DamageFile()
    {
        std::string bytes = ReadBytes(File());
        ASSERT_FALSE(bytes.empty()) << File();
        const Reader r = Kind();
        switch (GetParam().damage) {
        case Damage::Empty: bytes.clear(); break;
        // Cut in the middle of a record, or of a setting's name.
        case Damage::CutShort: bytes.resize(IsSettings(r) ? bytes.find("\n\"", bytes.size() / 2) + 4 : bytes.size() / 2); break;
        case Damage::Random: {
            std::mt19937 random(7);
            for (char& c : bytes)
                c = char(random());
            break;
        }
        default: {
            // A count, a value, a type: a field of a record (0: its count, 8: its value), or in a text.
            const size_t kind = size_t(GetParam().damage) - size_t(Damage::Count);
            const Patch& patch = IsProject(r)                   ? kProject[kind]
                                 : r == Reader::Tuner           ? kTuning[kind]
                                 : r == Reader::Chart && !kind  ? kChartCount
                                 : IsSettings(r)                ? kSettings[kind]
                                 : r == Reader::Terminal || r == Reader::Analyzer ? kRichText[kind]
                                                                : kWatch[kind];
            if (patch.offset == kText)
                Replace(bytes, patch.what, patch.with);
            else
                PatchRecord(bytes, patch.what, patch.offset, patch.with);
        }
        }
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;
    }

    // ---- the user ----
    // Every dialog answered: the chooser gets the file, a box its default (the careful answer).
    void AnswerCarefully()
    {
        answersDialog = [](QWidget*) { return true; };
        m_answerer = std::make_unique<QTimer>();
        QObject::connect(m_answerer.get(), &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->inherits("CWaitDlg") || w->inherits("CSelectMotorDlg") || m_taken.contains(w))
                return;
            m_taken.append(QPointer<QWidget>(w));
            QTimer::singleShot(qobject_cast<QFileDialog*>(w) ? 100 : 0, w, [this, w] {
                if (auto* chooser = qobject_cast<QFileDialog*>(w)) {
                    // The file's name typed into the chooser's field, in its folder.
                    const std::filesystem::path file = File();
                    chooser->setDirectory(QString::fromStdString(file.parent_path().string()));
                    chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(file.filename().string()));
                    static_cast<QDialog*>(chooser)->accept();
                } else if (auto* label = w->findChild<QLabel*>(QStringLiteral("1069"))) {
                    seen.push_back(label->text().toStdString());
                    for (QPushButton* b : w->findChildren<QPushButton*>())
                        if (b->isDefault())
                            return b->click();
                    Decline(w);
                } else {
                    seen.push_back("other: " + w->windowTitle().toStdString());
                    Decline(w);
                }
            });
        });
        m_answerer->start(20);
    }
    // Opens the file as the user does; the window it opened in (none for a project or settings).
    QWidget* Open()
    {
        switch (Kind()) {
        case Reader::Project: EXPECT_TRUE(Command(cmd::ID_OPEN_PROJECT)); return nullptr;
        case Reader::LastProject:
        case Reader::DefaultProject:
        case Reader::UserSettings:
        case Reader::Languages: {
            JourneyStart start;
            start.chainProject = false;
            Stop(); // the exit names the project it closes as the last one
            platform::AppProfile().WriteString("Workspace", "LastWSP", Kind() == Reader::LastProject ? File() : "");
            EXPECT_TRUE(Restart(start));
            AnswerCarefully();
            Settle();
            return nullptr;
        }
        case Reader::Monitor: {
            EXPECT_TRUE(Command(cmd::ID_NEW_MONITOR));
            auto* monitor = Find<CMonitorDlg>();
            monitor->RunCommand(tools::monitor::ID_WATCH_OPEN);
            return monitor;
        }
        case Reader::Template: {
            AnswerSelectMotor(1);
            EXPECT_TRUE(Command(cmd::ID_MOTOR_VIEW));
            auto* view = dynamic_cast<CMotorViewDlg*>(frame->MotorView(0));
            view->MonitorPage()->RunCommand(tools::monitorpage::ID_OPEN);
            return view;
        }
        case Reader::Chart: {
            EXPECT_TRUE(Command(cmd::ID_CHART_VIEW));
            auto* chart = Find<CChartViewDlg>();
            chart->OnCommand(chartview::ID_OPEN);
            return chart;
        }
        case Reader::Tuner: {
            EXPECT_TRUE(Command(cmd::ID_TUNER));
            auto* tuner = dynamic_cast<tuning::gui::CTunerDlg*>(frame->Tuner());
            tuner->OnCommand(tuning::tuner::kCmdOpen);
            return tuner;
        }
        case Reader::Terminal:
        case Reader::Analyzer:
            EXPECT_TRUE(Command(cmd::ID_FILE_OPEN));
            return frame->MdiArea()->activeSubWindow();
        }
        return nullptr;
    }
    // What is in the file now is what was there: byte for byte; the user's settings, which VQX
    // writes at every exit, with every line they had (a value's line by its name: VQX may change it).
    void ExpectKept(const std::string& before, const char* after)
    {
        const std::string now = ReadBytes(File());
        if (Kind() != Reader::UserSettings) {
            EXPECT_TRUE(now == before) << "the file changed after " << after << ": " << before.size() << " bytes became "
                                       << now.size() << Seen();
            return;
        }
        auto key = [](const std::string& line) {
            const size_t named = line.find("\"=");
            return line.rfind('"', 0) == 0 && named != std::string::npos ? line.substr(0, named + 2) : line;
        };
        std::set<std::string> lines;
        std::istringstream in(now);
        for (std::string line; std::getline(in, line);)
            lines.insert(key(line));
        std::istringstream was(before);
        for (std::string line; std::getline(was, line);)
            EXPECT_TRUE(line.empty() || lines.count(key(line))) << "line \"" << line << "\" lost after " << after;
    }
    std::string Seen() const
    {
        std::string all;
        for (const std::string& s : seen)
            all += "\n  " + s;
        return frame ? all + "\n  info: " + InfoDump() : all;
    }

    std::vector<std::string> seen;
    QList<QPointer<QWidget>> m_taken;
    std::unique_ptr<QTimer> m_answerer;
};

TEST_P(DamagedFilesJourney, WhatCouldNotBeReadIsToldAndTheFileIsKept)
{
    const DamageRow& row = GetParam();
    JourneyStart start;
    start.projectMotors = 3;
    StartMotors(start);
    WriteSound();
    ASSERT_TRUE(Start(start));
    ASSERT_TRUE(TypeAndWait(QStringLiteral("1RP"), QStringLiteral("0"))); // motor 1 is the terminal's
    if (IsSettings(Kind()) || Kind() == Reader::DefaultProject)
        Stop(); // what VQX wrote at its exit is damaged before the next start
    DamageFile();
    const std::string damaged = ReadBytes(File());

    // Opened: what could not be read is told (which file, what).
    AnswerCarefully();
    QPointer<QWidget> window = Open();
    std::string told;
    for (const std::string& s : seen)
        told += s + "\n";
    if (IsSettings(Kind()))
        told = InfoDump();
    if (row.told.empty()) {
        EXPECT_EQ(told, "") << Seen();
    } else {
        std::istringstream parts(row.told);
        for (std::string part; std::getline(parts, part, '|');)
            EXPECT_NE(told.find(part), std::string::npos) << "expected \"" << part << "\"" << Seen();
        EXPECT_NE(told.find(File()), std::string::npos) << "which file" << Seen();
    }

    // The ways out, each question answered carefully.
    if (window) {
        window->close();
        Settle();
        ExpectKept(damaged, "closing its window");
        Open();
    } else if (IsProject(Kind()) && !app->Session()->Project().isDefault) {
        EXPECT_TRUE(Command(cmd::ID_CLOSE_PROJECT));
        // The project read in part is saved on the way out: the question, whose default keeps the file.
        if (told.find("could not be read in full") != std::string::npos) {
            EXPECT_NE(Seen().find("was read only in part. Saving replaces it"), std::string::npos) << Seen();
        }
        ExpectKept(damaged, "Close Project");
        Open();
    }
    Stop();
    ExpectKept(damaged, "Exit");
    m_answerer.reset();
    answersDialog = nullptr;
}

namespace {

using R = Reader;
using D = Damage;

// The six kinds of damage of one reader, with what is told for each.
std::vector<DamageRow> Rows(const std::string& name, Reader r, const std::vector<std::string>& told)
{
    const char* kinds[] = {"Empty", "CutShort", "Random", "Count", "Value", "Type"};
    std::vector<DamageRow> rows;
    for (size_t d = 0; d < 6; ++d)
        rows.push_back({name + kinds[d], r, Damage(d), told[d]});
    return rows;
}

// A reader's message for a file it cannot read at all, first line `first`: which file and why.
std::vector<std::string> Unreadable(const std::string& first, const std::vector<std::string>& partly)
{
    std::vector<std::string> told;
    for (const char* why : {": the file is empty.", ": it is cut short.", ": it is not a file of this kind."})
        told.push_back(first + "\nCannot read the file|" + why);
    told.insert(told.end(), partly.begin(), partly.end());
    return told;
}

std::vector<DamageRow> AllRows()
{
    const std::string inPart = "could not be read in full. These parts of it were left out:\n  ";
    const std::vector<std::string> project = Unreadable(
        "Invalid Project File!", {inPart + "\"Channels\" is damaged: it claims 2147483647 records",
                                  inPart + "\"Channels/Arr0/Motors\": the motor \"Motor1-Kept line\" at address 250 was left out",
                                  inPart + "\"Channels/Arr0/Motors/Arr0\": the motor \"Motor1-Kept line\" has a motor type (9999)"});
    const std::string item = "Monitor Item 1 of the file|cannot be used: ";
    const std::vector<std::string> watch = Unreadable(
        "Cannot open the specified file", {"Cannot read all of the file|\"WatchItems\" is damaged: it claims 2147483647 records",
                                           item + "port index or motor address out of range", item + "an item of an unknown kind (200)"});
    const std::string settings = "The settings file|holds what VQX cannot read; it is kept as it is: line ";
    const std::vector<std::string> kept = {"", settings, settings, settings + "|\\k\\k\\k", settings + "|=dword:1", settings + "|=qword:"};
    std::vector<DamageRow> rows;
    for (const std::vector<DamageRow>& part : {
             // A project read in part opens and says what was left out; it is asked about before
             // it is saved over (No keeps it). Opened by File > Open Project, or as the last one.
             Rows("Project", R::Project, project), Rows("LastProject", R::LastProject, project),
             Rows("DefaultProject", R::DefaultProject, {inPart + "all of it: the file is empty", inPart + "all of it: it is cut short",
                                                        inPart + "all of it: it is not a file of this kind", project[3], project[4], project[5]}),
             // The lists of monitor items and the charts, tuning runs read only in part are refused.
             Rows("Monitor", R::Monitor, watch), Rows("Template", R::Template, watch),
             Rows("Chart", R::Chart, Unreadable("Cannot open the specified file",
                                                 {"Cannot read all of the file|\"ChartItems\" is damaged: it claims 2147483647 records",
                                                  ": port index or motor address out of range.", ": an item of an unknown kind (200)."})),
             Rows("Tuner", R::Tuner, Unreadable("Cannot open the file specified!",
                                                 {"Cannot read all of the file|\"TuningInfo\" is damaged: it claims 2147483647 records",
                                                  "is not a valid tuning file: it names no motor of a port.",
                                                  "is not a valid tuning file: its tuning mode is 7."})),
             // Rich text shows what it holds, whatever it is; nothing is written unless the user saves.
             Rows("Terminal", R::Terminal, {"", "", "", "", "", ""}), Rows("Analyzer", R::Analyzer, {"", "", "", "", "", ""}),
             // The settings say what they hold that VQX cannot read, in the information view, and keep it.
             Rows("UserSettings", R::UserSettings, kept), Rows("Languages", R::Languages, kept),
         })
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Readers, DamagedFilesJourney, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<DamageRow>& info) { return info.param.name; });
