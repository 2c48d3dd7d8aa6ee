/*
 * Drives the settings store against real files in a temporary folder, comparing what the store
 * returns with the raw bytes on disk. The file holds one key=value pair a line, and a write keeps
 * the other pairs and leaves no temporary file behind. Trouble is silent on both sides: a read
 * gives no value, and a write that cannot be done leaves what was there. The last test changes
 * environment variables instead, to check where the file is looked for.
 */
#include "App/FileSettingsStore.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace glimmer;
namespace fs = std::filesystem;

namespace {

constexpr const char* key = "Glimmerdeck.lastTheme";

// SetUp makes only the outer folder, so the parent of file is missing until a test or the store
// creates it.
class FileSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so it needs this writable
        // copy, which then names the folder.
        std::string pattern = (fs::temp_directory_path() / "glimmer-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "glimmerdeck" / "defaults";
    }
    void TearDown() override { fs::remove_all(dir); }

    void writeRaw(const std::string& bytes)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string readRaw()
    {
        std::ifstream in(file, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
    // Directory order is unspecified, so callers compare only against a single name.
    std::vector<std::string> folderEntries()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir;
    fs::path file;
};

} // namespace

TEST_F(FileSettingsStoreTest, AMissingFileReadsAsNoValueAndAWriteCreatesIt)
{
    FileSettingsStore store(file);
    EXPECT_FALSE(store.stringForKey(key));
    store.setString(key, "phosphor");
    EXPECT_EQ(store.stringForKey(key), "phosphor");
    EXPECT_EQ(readRaw(), "Glimmerdeck.lastTheme=phosphor\n");
    // A second store on the same file (another screen, the next run) sees it.
    EXPECT_EQ(FileSettingsStore(file).stringForKey(key), "phosphor");
}

// The display hosts write on a thread of their own; every write must still
// land, in order, with the user's other lines, before the store is gone.
TEST_F(FileSettingsStoreTest, BackgroundWritesLandInOrderBeforeTheStoreGoes)
{
    writeRaw("other.key=kept\n");
    {
        // The inner block ends the store's life before the file is read; its destructor has to
        // wait for the writes still queued.
        FileSettingsStore store(file);
        store.writeInBackground(true);
        store.setString(key, "lcars");
        EXPECT_EQ(store.stringForKey(key), "lcars"); // a read waits for the write
        store.setString(key, "cyanHUD");
        store.setString("second.key", "x");
    }
    // The pairs come out sorted by key, not in the order they were set: other.key was there first,
    // yet G sorts before o.
    EXPECT_EQ(readRaw(), "Glimmerdeck.lastTheme=cyanHUD\nother.key=kept\nsecond.key=x\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "defaults" }); // no temporary left
}

TEST_F(FileSettingsStoreTest, WritesReplaceTheFileAndKeepOtherKeys)
{
    writeRaw("# kept values\nother.key=a=b\nGlimmerdeck.lastTheme=lcars\n");
    FileSettingsStore store(file);
    EXPECT_EQ(store.stringForKey(key), "lcars");
    // Only the first equals sign divides key from value.
    EXPECT_EQ(store.stringForKey("other.key"), "a=b");
    store.setString(key, "neonFUI");
    EXPECT_EQ(store.stringForKey(key), "neonFUI");
    EXPECT_EQ(store.stringForKey("other.key"), "a=b");
    // No temporary file is left behind.
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "defaults" });
}

TEST_F(FileSettingsStoreTest, ConcurrentWritersNeverLeaveATornFile)
{
    // Gives the reader a value to find from the start, as no value counts as bad below.
    FileSettingsStore(file).setString(key, "lcars");
    // Two savers on two screens writing at once, while a third reads.
    std::vector<pid_t> writers;
    for (const char* theme : { "phosphor", "cyanHUD" }) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // _exit ends the child without running the test program's exit handlers or flushing output
        // buffers copied by fork.
        if (pid == 0) {
            FileSettingsStore store(file);
            for (int i = 0; i < 300; ++i)
                store.setString(key, theme);
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    FileSettingsStore reader(file);
    int bad = 0;
    for (int i = 0; i < 600; ++i) {
        auto v = reader.stringForKey(key);
        bad += !(v == "lcars" || v == "phosphor" || v == "cyanHUD");
    }
    // Both writers must be gone before the folder is listed, since one still at work could have
    // its temporary file there.
    for (pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "defaults" });
}

TEST_F(FileSettingsStoreTest, DamagedFilesReadAsNoValue)
{
    // One bad line spoils the whole file: in the second case the theme line is good, yet nothing
    // is read. The length of 32 is needed because a string built without it would end at the zero
    // byte.
    for (const std::string& bytes : { std::string("garbage without an equals sign\n"),
             std::string("Glimmerdeck.lastTheme=phosphor\n\x01\x02\x03\n"), std::string("=phosphor\n"),
             std::string("Glimmerdeck.lastTheme=phos\0phor\n", 32), std::string(70 * 1024, 'x') }) {
        writeRaw(bytes);
        EXPECT_FALSE(FileSettingsStore(file).stringForKey(key)) << bytes.substr(0, 40);
    }
    // A damaged file is replaced whole by the next write.
    FileSettingsStore store(file);
    store.setString(key, "cyanHUD");
    EXPECT_EQ(store.stringForKey(key), "cyanHUD");
}

TEST_F(FileSettingsStoreTest, AnUnreadableFileReadsAsNoValueAndIsLeftAlone)
{
    // arrange puts an obstacle where the file should be; needsUnprivileged marks a case that
    // relies on file permissions, which do not stop root.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool needsUnprivileged = false;
    };
    const Case cases[] = {
        { "folder", [&] { fs::create_directories(file); } },
        { "fifo",
            [&] {
                // Opening a fifo for reading normally waits for a writer, so a store that just
                // opened it would hang the test.
                fs::create_directories(file.parent_path());
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            } },
        { "noPermission",
            [&] {
                writeRaw("other.key=mine\nGlimmerdeck.lastTheme=lcars\n");
                ::chmod(file.c_str(), 0);
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUnprivileged && ::geteuid() == 0)
            continue; // root reads every file
        fs::remove_all(file.parent_path());
        c.arrange();
        // symlink_status does not open the file, so it works without permission to read it. A
        // different type after the write would mean the store had replaced the obstacle.
        auto type = fs::symlink_status(file).type();
        FileSettingsStore store(file);
        EXPECT_FALSE(store.stringForKey(key));
        store.setString(key, "phosphor");
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_EQ(folderEntries(), std::vector<std::string> { "defaults" });
        ::chmod(file.c_str(), 0600);
        // Only noPermission leaves a regular file, and it can be read here because its mode was
        // just put back to 0600.
        if (type == fs::file_type::regular) {
            EXPECT_EQ(readRaw(), "other.key=mine\nGlimmerdeck.lastTheme=lcars\n");
        }
    }
}

TEST_F(FileSettingsStoreTest, ALinkedFileIsReplacedWhereItLives)
{
    // Kept in a dotfiles folder and linked into place, absolutely or not.
    fs::path dotfiles = dir / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(file.parent_path());
    // A relative link counts from the folder it lies in, not from the working directory, so both
    // forms reach the same file.
    for (const fs::path& to : { dotfiles / "glimmerdeck-defaults", fs::path("../dotfiles/glimmerdeck-defaults") }) {
        SCOPED_TRACE(to.string());
        fs::remove(file);
        std::ofstream(dotfiles / "glimmerdeck-defaults") << "other.key=mine\n";
        ::chmod((dotfiles / "glimmerdeck-defaults").c_str(), 0644);
        fs::create_symlink(to, file);
        FileSettingsStore(file).setString(key, "neonFUI");
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_EQ(readRaw(), "Glimmerdeck.lastTheme=neonFUI\nother.key=mine\n");
        // status follows the link, so this is the mode of the replaced target, which must stay as
        // set above.
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
        EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), {}), 1) << "no temporary file is left behind";
    }
    // A link to a file not made yet makes it there.
    fs::remove(file);
    fs::remove(dotfiles / "glimmerdeck-defaults");
    fs::create_symlink(dotfiles / "glimmerdeck-defaults", file);
    FileSettingsStore(file).setString(key, "lcars");
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(readRaw(), "Glimmerdeck.lastTheme=lcars\n");
}

TEST_F(FileSettingsStoreTest, AnUnwritableLocationIsIgnored)
{
    // The parent "folder" is a plain file: nothing can be created there.
    std::ofstream(dir / "blocker") << "x";
    FileSettingsStore store(dir / "blocker" / "defaults");
    // Must neither throw nor be kept in memory: the read after it finds nothing.
    store.setString(key, "lcars");
    EXPECT_FALSE(store.stringForKey(key));

    // An empty path is what defaultLocation gives when neither variable is set, so such a store
    // must be usable and hold nothing.
    FileSettingsStore nowhere { fs::path() };
    nowhere.setString(key, "lcars");
    EXPECT_FALSE(nowhere.stringForKey(key));
}

TEST_F(FileSettingsStoreTest, ValuesThatWouldBreakTheFileAreNotWritten)
{
    FileSettingsStore store(file);
    store.setString(key, "lcars");
    // Written as it is, this value would start a second line and so set evil.key.
    store.setString(key, "phosphor\nevil.key=1");
    // Read back, bad=key=x would split at the first equals sign into bad and key=x.
    store.setString("bad=key", "x");
    store.setString("", "x");
    EXPECT_EQ(store.stringForKey(key), "lcars");
    EXPECT_FALSE(store.stringForKey("evil.key"));
    EXPECT_EQ(readRaw(), "Glimmerdeck.lastTheme=lcars\n");
}

TEST(FileSettingsStoreLocation, FollowsXdgConfigHomeThenHome)
{
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied because setenv may invalidate the pointers from getenv, which are tested only for
    // null at the end.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(FileSettingsStore::defaultLocation(), fs::path("/cfg/glimmerdeck/defaults"));
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(FileSettingsStore::defaultLocation(), fs::path("/home/someone/.config/glimmerdeck/defaults"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(FileSettingsStore::defaultLocation(), fs::path("/home/someone/.config/glimmerdeck/defaults"));
    ::unsetenv("HOME");
    EXPECT_EQ(FileSettingsStore::defaultLocation(), fs::path());

    // Nothing is needed when it was unset at the start, since the test has left it unset.
    if (oldXdg)
        ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
}
