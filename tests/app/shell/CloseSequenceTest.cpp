// The main frame's close sequence: order of the steps, and the refusals that leave "LastWSP" and
// the project untouched.

#include "app/shell/CloseSequence.h"
#include "core/ui/Questions.h"
#include "tests/support/ui/HeadlessQuestions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Participant : shell::ICloseParticipant {
    bool docs = true, tools = true, isDefault = false, modified = true, visible = true,
         saveWorkspace = false, saveWorks = true;
    std::optional<std::string> lastWsp;
    std::vector<std::string> log;
    // Every box asked is logged as "ask"; the answers are scripted.
    struct LoggedQuestions : ui::CHeadlessQuestions {
        std::vector<std::string>& log;
        explicit LoggedQuestions(std::vector<std::string>& log) : log(log) {}
        ui::MessageBoxReply AskMessageBox(const ui::MessageBoxRequest& r) override
        {
            log.push_back("ask");
            return CHeadlessQuestions::AskMessageBox(r);
        }
    } questions{log};

    bool SaveModifiedDocuments() override { log.push_back("docs"); return docs; }
    bool ToolWindowsCanClose() override { log.push_back("tools?"); return tools; }
    struct FakeProject : shell::CDefaultShellProject {
        Participant& p;
        explicit FakeProject(Participant& p) : p(p) {}
        std::string Path() const override { return "/p/Line1.spj"; }
        bool IsDefault() const override { return p.isDefault; }
        bool IsModified() const override { return p.modified; }
        bool Save(std::string* why) override
        {
            p.log.push_back("save");
            if (!p.saveWorks && why)
                *why = "Cannot write to the project file.";
            return p.saveWorks;
        }
        void ClosePorts() override { p.log.push_back("ports"); }
    };
    mutable FakeProject project{*this};
    shell::IShellProject& Project() const override { return project; }
    bool FrameVisible() override { return visible; }
    bool SaveWorkspaceSetting() override { return saveWorkspace; }
    void WriteLastWorkspace(const std::string& path) override { lastWsp = path; log.push_back("lastwsp"); }
    ui::IQuestions& Questions() override { return questions; }
    void CloseTunerAndPlayground() override { log.push_back("tuner+playground"); }
    void CloseToolWindows() override { log.push_back("toolwindows"); }
    void SaveWindowPos() override { log.push_back("windowpos"); }
    void StopPollTimer() override { log.push_back("timer"); }
    void DestroyFindDialog() override { log.push_back("find"); }
    void CloseDocumentsAndDestroy() override { log.push_back("destroy"); }
};

const std::vector<std::string> kTail{"tuner+playground", "ports", "toolwindows", "windowpos", "timer", "find", "destroy"};

std::vector<std::string> With(std::vector<std::string> head)
{
    head.insert(head.end(), kTail.begin(), kTail.end());
    return head;
}

} // namespace

TEST(CloseSequence, RefusalsStopBeforeLastWspAndTheProject)
{
    struct Row {
        const char* what;
        void (*set)(Participant&);
        std::vector<std::string> log;
    } rows[] = {
        {"documents", [](Participant& p) { p.docs = false; }, {"docs"}},
        {"a motor view's Cancel", [](Participant& p) { p.tools = false; }, {"docs", "tools?"}},
        {"Cancel of the save question", [](Participant& p) { p.questions.AnswerMessageBox(ui::IDCANCEL); },
         {"docs", "tools?", "lastwsp", "ask"}},
        {"a failed save, the user stays", [](Participant& p) { p.saveWorks = false, p.questions.AnswerMessageBox(ui::IDYES); },
         {"docs", "tools?", "lastwsp", "ask", "save", "ask"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Participant p;
        r.set(p);
        EXPECT_FALSE(shell::RunCloseSequence(p));
        EXPECT_EQ(p.log, r.log);
        if (std::find(r.log.begin(), r.log.end(), "lastwsp") == r.log.end()) {
            EXPECT_FALSE(p.lastWsp.has_value());
        }
    }
}

TEST(CloseSequence, LastWspAndSaveRules)
{
    struct Row {
        const char* what;
        bool isDefault, visible, saveWorkspace, modified;
        int answer;
        std::optional<std::string> lastWsp;
        std::vector<std::string> log;
        bool saveWorks = true;
    } rows[] = {
        {"project, answered Yes", false, true, false, true, ui::IDYES, "/p/Line1.spj",
         With({"docs", "tools?", "lastwsp", "ask", "save"})},
        {"project, answered No", false, true, false, true, ui::IDNO, "/p/Line1.spj",
         With({"docs", "tools?", "lastwsp", "ask"})},
        {"project unmodified: no question", false, true, false, false, ui::IDYES, "/p/Line1.spj",
         With({"docs", "tools?", "lastwsp"})},
        {"SaveWorkspace saves without asking", false, true, true, true, ui::IDNO, "/p/Line1.spj",
         With({"docs", "tools?", "lastwsp", "save"})},
        {"default project, frame visible: LastWSP emptied", true, true, false, true, ui::IDYES, "",
         With({"docs", "tools?", "lastwsp"})},
        {"default project, frame hidden (play mode): LastWSP kept", true, false, false, true, ui::IDYES,
         std::nullopt, With({"docs", "tools?"})},
        {"a failed save, closed without saving", false, true, true, true, ui::IDYES, "/p/Line1.spj",
         With({"docs", "tools?", "lastwsp", "save", "ask"}), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Participant p;
        p.isDefault = r.isDefault;
        p.visible = r.visible;
        p.saveWorkspace = r.saveWorkspace;
        p.modified = r.modified;
        p.saveWorks = r.saveWorks;
        p.questions.AnswerMessageBox(r.answer);
        EXPECT_TRUE(shell::RunCloseSequence(p));
        EXPECT_EQ(p.lastWsp, r.lastWsp);
        EXPECT_EQ(p.log, r.log);
    }
}
