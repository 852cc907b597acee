// Save Project As: the project folder is made new (one that exists, another project's or any
// other, is refused as the system refuses to make it, and nothing is written); the files of the
// old project's folder are copied into it and the motors point at the copies; files of other
// folders stay where they are; a folder that cannot be made leaves the project as it was. And the
// title of an uploaded program's document.

#include "app/project/MotorPrograms.h"
#include "app/project/ProjectSaveAs.h"
#include "app/project/Project.h"
#include "core/detect/DetectionFrame.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "tests/common/HeadlessContext.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

TEST(ProjectSaveAs, CopiesTheFolderFilesAndNeverOverwrites)
{
    TempFolder dir;
    HeadlessContext h;
    const std::string oldFolder = dir / "old";
    const std::string newFolder = dir / "new";
    std::filesystem::create_directories(oldFolder);
    std::filesystem::create_directories(newFolder);
    std::ofstream(oldFolder + "/a.tqs") << "a=1\nEND\n";
    std::ofstream(oldFolder + "/b.tqs") << "b=1\nEND\n";
    std::ofstream(newFolder + "/b.tqs") << "someone else's b\n"; // already there
    std::ofstream(dir / "lib.tqs") << "END\n";

    CProject project;
    project.SetContext(&h.context);
    project.isDefault = false;
    project.Name = "Old";
    project.Path = oldFolder;
    project.FileName = oldFolder + "/Old.spj";
    auto port = std::make_unique<CCommPort>();
    port->Name = port->PortName = "Com1";
    ASSERT_TRUE(project.AddPort(std::move(port)));
    CMotor* m = EnterDetectedMotor(*project.Port(0), 1);
    m->AddAssociatedFile(oldFolder + "/a.tqs");
    m->AddAssociatedFile(oldFolder + "/b.tqs");
    m->AddAssociatedFile(dir / "lib.tqs");

    CProject renamed;
    renamed.SetContext(&h.context);
    renamed.Copy(project);
    renamed.Name = "New";
    // The folder exists (another project's, with its own b.tqs): refused, nothing written.
    renamed.FileName = newFolder + "/New.spj";
    const SaveAsOutcome exists = SaveProjectAs(project, renamed);
    EXPECT_FALSE(exists.saved);
    EXPECT_TRUE(exists.folderRefused);
    EXPECT_EQ(exists.error, "Cannot make project folder.\nFile exists");
    EXPECT_FALSE(std::filesystem::exists(newFolder + "/New.spj"));
    EXPECT_FALSE(std::filesystem::exists(newFolder + "/a.tqs"));
    EXPECT_EQ(Read(newFolder + "/b.tqs"), "someone else's b\n");
    EXPECT_EQ(project.Name, "Old");
    EXPECT_EQ(project.Port(0)->motors.GetAt(0)->associatedFiles.GetAt(0)->FileName, oldFolder + "/a.tqs");

    // A new folder (its missing parents made too).
    const std::string freshFolder = dir / "deeper/fresh";
    renamed.FileName = freshFolder + "/New.spj";
    const SaveAsOutcome outcome = SaveProjectAs(project, renamed);
    ASSERT_TRUE(outcome.saved) << outcome.error;
    EXPECT_EQ(project.Name, "New");
    EXPECT_EQ(project.Path, freshFolder);
    EXPECT_FALSE(project.isDefault);
    EXPECT_TRUE(std::filesystem::exists(freshFolder + "/New.spj"));
    CMotor* now = project.Port(0)->motors.GetAt(0);
    EXPECT_EQ(now->associatedFiles.GetAt(0)->FileName, freshFolder + "/a.tqs");
    EXPECT_EQ(Read(freshFolder + "/a.tqs"), "a=1\nEND\n");
    EXPECT_EQ(now->associatedFiles.GetAt(1)->FileName, freshFolder + "/b.tqs");
    EXPECT_EQ(Read(freshFolder + "/b.tqs"), "b=1\nEND\n");
    EXPECT_EQ(now->associatedFiles.GetAt(2)->FileName, dir / "lib.tqs");
    EXPECT_EQ(outcome.notCopied, (std::vector<std::string>{dir / "lib.tqs"}));
    EXPECT_EQ(NotCopiedNote(outcome.notCopied),
              "NOTE:\nThe following files were not copied to the new project folder:\n\n" + (dir / "lib.tqs") + "\n");

    // A folder that cannot be made (a file is in its way): nothing changes.
    std::ofstream(dir / "blocked") << "x";
    CProject again;
    again.SetContext(&h.context);
    again.Copy(project);
    again.Name = "Blocked";
    again.FileName = (dir / "blocked") + "/Blocked.spj";
    const SaveAsOutcome refused = SaveProjectAs(project, again);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.error, "Cannot make project folder.\nFile exists");
    EXPECT_EQ(Read(dir / "blocked"), "x");
    EXPECT_EQ(project.Name, "New");
}

TEST(UploadTitle, FromTheProgramNameOrCounted)
{
    struct {
        const char* name;
        const char* title;
    } rows[] = {
        {"C:\\progs\\Cut.Line.tqx", "Cut"}, {"/home/u/move.tqx", "move"}, {"<END>", "END"},
        {"<PICK>", "PICK"},                   {"plain", "plain"},            {"", "Upload7"},
        {"<>", "Upload8"},                    {".tqx", "Upload9"},
    };
    int counter = 7;
    for (const auto& r : rows)
        EXPECT_EQ(UploadTitle(r.name, counter), r.title) << r.name;
    EXPECT_EQ(counter, 10); // only untitled uploads count
}
