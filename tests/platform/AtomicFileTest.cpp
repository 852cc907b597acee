#include "platform/fs/AtomicFile.h"
#include "tests/platform/TestDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <utility>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Every umask call of this test program passes through here, so that a test can see whether a
// save changed the process umask, even for a moment: the umask is shared by all threads, and a
// file made by another thread in that moment would come out without it (world-writable).
namespace {
std::atomic<int> g_umaskChanges{0};
}
extern "C" mode_t umask(mode_t mask)
{
    const auto old = static_cast<mode_t>(::syscall(SYS_umask, mask));
    if (old != mask)
        ++g_umaskChanges;
    return old;
}

TEST(AtomicFile, SavingNeverChangesTheUmask)
{
    TestDir dir;
    const mode_t saved = umask(022);
    g_umaskChanges = 0;
    ASSERT_TRUE(platform::WriteFileAtomically(dir / "new", "x", 1));
    ASSERT_TRUE(platform::WriteFileAtomically(dir / "new", "y", 1));
    const int changes = g_umaskChanges;
    umask(saved);
    EXPECT_EQ(changes, 0);

    struct stat st {};
    ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u); // a new file gets 0666 less the umask
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissions)
{
    TestDir dir;
    const std::string path = dir / "private.spj";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old", 3));
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(platform::WriteFileAtomically(path, "new", 3));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 3);
}

// A name that leads to something other than a regular file (a folder, a FIFO, a link to one; a
// device such as /dev/null alike) is refused: the rename would put a plain file in its place.
TEST(AtomicFile, OnlyARegularFileIsReplaced)
{
    TestDir dir;
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0777), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    ASSERT_EQ(::symlink((dir / "fifo").c_str(), (dir / "to-fifo").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "folder").c_str(), (dir / "to-folder").c_str()), 0);
    const std::pair<const char*, bool (*)(mode_t)> cases[] = {
        {"folder", [](mode_t m) { return S_ISDIR(m); }},
        {"fifo", [](mode_t m) { return S_ISFIFO(m); }},
        {"to-fifo", [](mode_t m) { return S_ISFIFO(m); }},
        {"to-folder", [](mode_t m) { return S_ISDIR(m); }},
    };
    for (const auto& [name, stillThere] : cases) {
        EXPECT_FALSE(platform::WriteFileAtomically(dir / name, "x", 1)) << name;
        struct stat st {};
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
        EXPECT_TRUE(stillThere(st.st_mode)) << name << " was replaced";
    }
    // Nothing was left beside them either.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 4u);
}

// A new folder is made with its missing parents; whatever is already there under its name (a
// folder too) is refused as mkdir refuses it, and nothing changes.
TEST(AtomicFile, MakeNewFolderRefusesWhatExists)
{
    TestDir dir;
    std::filesystem::create_directories(dir / "there");
    ASSERT_TRUE(platform::WriteFileAtomically(dir / "there/keep", "k", 1));
    ASSERT_TRUE(platform::WriteFileAtomically(dir / "file", "f", 1));
    const struct {
        std::string folder;
        bool made;
        int error;
    } rows[] = {
        {dir / "new", true, 0},
        {dir / "a/b/c", true, 0},
        {dir / "there", false, EEXIST},
        {dir / "there/", false, EEXIST},
        {dir / "file", false, EEXIST},
        {dir / "file/under", false, ENOTDIR},
        {"", false, ENOENT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        errno = 0;
        EXPECT_EQ(platform::MakeNewFolder(row.folder), row.made);
        if (!row.made)
            EXPECT_EQ(errno, row.error);
        else
            EXPECT_TRUE(std::filesystem::is_directory(row.folder));
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "there/keep"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "file"));
}
