#include "platform/paths/Paths.h"
#include "tests/platform/TestDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <utility>

namespace {

class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name)
    {
        const char* v = getenv(name);
        m_had = v != nullptr;
        if (v)
            m_value = v;
    }
    ~EnvGuard()
    {
        if (m_had)
            setenv(m_name, m_value.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    std::string m_value;
};

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

TEST(Paths, SpecificationPathsAreJoinedWithSlashes)
{
    EXPECT_EQ(platform::JoinPath("/opt/vqx", "\\Def.bin"), "/opt/vqx/Def.bin");
    EXPECT_EQ(platform::JoinPath("/opt/vqx/", "\\Include\\sub.tqs"), "/opt/vqx/Include/sub.tqs");
    EXPECT_EQ(platform::JoinPath("/opt/vqx", "Tips.dat"), "/opt/vqx/Tips.dat");
    EXPECT_EQ(platform::TranslatePath("C:\\Progs\\a.tqs"), "C:/Progs/a.tqs");
    EXPECT_EQ(platform::TranslatePath("/already/linux"), "/already/linux");
    EXPECT_TRUE(platform::IsAbsolutePath("/x"));
    EXPECT_TRUE(platform::IsAbsolutePath("\\Def.bin"));
    EXPECT_TRUE(platform::IsAbsolutePath("c:\\x"));
    EXPECT_FALSE(platform::IsAbsolutePath("x\\y"));
    EXPECT_FALSE(platform::IsAbsolutePath(""));
    EXPECT_EQ(platform::FileNamePart("C:\\Progs\\a.tqs"), "a.tqs");
    EXPECT_EQ(platform::FileNamePart("/home/u/b.tqs"), "b.tqs");
    EXPECT_EQ(platform::FileNamePart("plain"), "plain");
    EXPECT_EQ(platform::FolderPart("/home/u/b.tqs"), "/home/u");
    EXPECT_EQ(platform::FolderPart("/b.tqs"), "/");
    EXPECT_EQ(platform::FolderPart("b.tqs"), "");
}

TEST(Paths, ProgramFolderFollowsVqxHome)
{
    EnvGuard guard("VQX_HOME");
    setenv("VQX_HOME", "/some/where/", 1);
    EXPECT_EQ(platform::InitAppFolder(), "/some/where");
    EXPECT_EQ(g_strAppFolder, "/some/where");
    EXPECT_EQ(platform::AppFolder(), "/some/where");
    // Without it, a test program in the build tree uses the staging folder.
    unsetenv("VQX_HOME");
    EXPECT_TRUE(platform::RunningFromBuildTree());
    EXPECT_TRUE(EndsWith(platform::InitAppFolder(), "/staging/share/vqx"));
    EXPECT_TRUE(EndsWith(platform::ActivePrefix(), "/staging"));
    platform::SetAppFolder("/explicit");
    EXPECT_EQ(platform::AppFolder(), "/explicit");
}

// Machine-wide settings of an installed system live under /etc, never /usr/etc; the build tree
// and other prefixes keep their own.
TEST(Paths, MachineSettingsFolderOfEachPrefix)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/usr", "/etc"},
        {"/usr/", "/etc"},
        {"/tmp/root/usr", "/tmp/root/etc"},
        {"/usr/local", "/usr/local/etc"},
        {"/opt/vqx", "/opt/vqx/etc"},
        {"/home/u/build/staging", "/home/u/build/staging/etc"},
        {"/home/u/myusr", "/home/u/myusr/etc"},
    };
    for (const auto& [prefix, folder] : cases)
        EXPECT_EQ(platform::MachineConfigFolderFor(prefix), folder) << prefix;
    // A test program runs in the build tree: its staging folder.
    EXPECT_EQ(platform::MachineConfigFolder(), platform::ActivePrefix() + "/etc");
}

TEST(Paths, DataFilesAreReadFromTheUserFolderFirst)
{
    TestDir dir;
    EnvGuard g1("XDG_DATA_HOME");
    EnvGuard g2("XDG_CONFIG_HOME");
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    EXPECT_EQ(platform::UserDataFolder(), dir / "data/korvessan/vqx");
    EXPECT_EQ(platform::UserConfigFolder(), dir / "config/korvessan");
    mkdir((dir / "prog").c_str(), 0777);
    platform::SetAppFolder(dir / "prog");
    { std::ofstream(dir / "prog/Def.bin") << "shipped"; }
    EXPECT_EQ(platform::FindDataFile("\\Def.bin"), dir / "prog/Def.bin");
    const std::string written = platform::UserDataPath("\\Def.bin");
    EXPECT_EQ(written, dir / "data/korvessan/vqx/Def.bin");
    { std::ofstream(written) << "user's"; }
    EXPECT_EQ(platform::FindDataFile("\\Def.bin"), written);
    EXPECT_EQ(platform::FindDataFile("\\Missing.dat"), dir / "prog/Missing.dat");
    // A relative XDG value is ignored, as the XDG rules say.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_TRUE(EndsWith(platform::UserDataFolder(), "/.local/share/korvessan/vqx"));
    platform::InitAppFolder();
}

// New projects are proposed in a folder the user sees: the desktop's documents folder, else
// ~/Documents, else the home folder; never the hidden data folder.
TEST(Paths, TheDocumentsFolderIsOneTheUserSees)
{
    TestDir dir;
    EnvGuard home("HOME"), config("XDG_CONFIG_HOME"), docs("XDG_DOCUMENTS_DIR");
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    mkdir((dir / "home").c_str(), 0777);
    mkdir((dir / "config").c_str(), 0777);
    EXPECT_EQ(platform::DocumentsFolder(), dir / "home") << "nothing named, no ~/Documents";
    mkdir((dir / "home/Documents").c_str(), 0777);
    EXPECT_EQ(platform::DocumentsFolder(), dir / "home/Documents");
    // The desktop's own name for it, in user-dirs.dirs ($HOME expanded) or the environment; a
    // named folder that does not exist, or a relative one, is passed over.
    mkdir((dir / "home/Dokumente").c_str(), 0777);
    { std::ofstream(dir / "config/user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"; }
    EXPECT_EQ(platform::DocumentsFolder(), dir / "home/Dokumente");
    setenv("XDG_DOCUMENTS_DIR", (dir / "home/Missing").c_str(), 1);
    EXPECT_EQ(platform::DocumentsFolder(), dir / "home/Documents");
    setenv("XDG_DOCUMENTS_DIR", "relative", 1);
    EXPECT_EQ(platform::DocumentsFolder(), dir / "home/Documents");
    setenv("XDG_DOCUMENTS_DIR", (dir / "home/Dokumente/").c_str(), 1);
    EXPECT_EQ(platform::DocumentsFolder(), dir / "home/Dokumente");
}
