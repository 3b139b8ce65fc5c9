// The contract of the installer's files and shell links, run against the in-memory twins and,
// under Wine, the Win32 implementations (in a temporary folder of the test's own).
#include <platform/memory/install_files_memory.h>
#include <platform/memory/shell_links_memory.h>
#ifdef _WIN32
#include <platform/win32/install_files_win32.h>
#include <platform/win32/shell_links_win32.h>
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace ql {
namespace {

// Runs one set of expectations about files, folders and shell links against interchangeable
// environments. A factory builds a new environment for each test, which then works through the two
// interfaces it hands out, on paths under base(). States that other programs or the user would
// bring about, such as a file held open, come from the environment's own hooks. The in-memory
// environment vanishes with its object, while the Win32 one works on a real folder and must remove
// it, because the next test uses the same name.
struct FilesUnderTest {
    virtual ~FilesUnderTest() = default;
    virtual InstallFiles& files() = 0;
    virtual ShellLinks& links() = 0;
    virtual std::string base() = 0; // an existing empty folder, without a trailing backslash
    virtual void makeReadOnly(const std::string& path) = 0;
    virtual void makeHidden(const std::string& path) = 0;
    // Opens the file as another program would, keeping it open until release.
    virtual void hold(const std::string& path) = 0;
    // Call it after hold with the same path; the Win32 side keeps a single handle, so one file at
    // a time can be held.
    virtual void release(const std::string& path) = 0;
};

// The links are built over the same in-memory files, so a link that is created shows up as a file
// there. That makes the member order matter: memory must be declared before shellLinks.
struct MemoryUnderTest final : FilesUnderTest {
    MemoryInstallFiles memory;
    MemoryShellLinks shellLinks{memory};
    MemoryUnderTest() { memory.addFolder("C:\\Contract"); }
    InstallFiles& files() override { return memory; }
    ShellLinks& links() override { return shellLinks; }
    std::string base() override { return "C:\\Contract"; }
    void makeReadOnly(const std::string& path) override {
        // Adds the file again with its own contents and the new attribute. The contents are
        // dereferenced unchecked, so the file must have been written first.
        memory.addFile(path, *memory.contents(path), MemoryInstallFiles::ReadOnly);
    }
    void makeHidden(const std::string& path) override {
        memory.addFile(path, *memory.contents(path), MemoryInstallFiles::Hidden);
    }
    void hold(const std::string& path) override { memory.hold(path); }
    void release(const std::string& path) override { memory.release(path); }
};

#ifdef _WIN32
struct Win32UnderTest final : FilesUnderTest {
    Win32InstallFiles win32;
    Win32ShellLinks shellLinks;
    std::string root;
    Win32UnderTest() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The temporary path already ends in a backslash, so none is added: "C:\Temp\" and process
        // 1234 give "C:\Temp\ql-install-1234". The process number keeps two runs at the same time
        // apart.
        root = std::string(temp) + "ql-install-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(root.c_str(), nullptr);
    }
    ~Win32UnderTest() override { removeTree(root); }
    // Works depth first, because RemoveDirectory takes only an empty folder.
    static void removeTree(const std::string& folder) {
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                // Without this the recursion would enter the folder itself again and climb into
                // the one above.
                if (name == "." || name == "..") continue;
                const std::string path = folder + "\\" + name;
                // DeleteFile refuses read-only files, and some tests leave such files behind. The
                // folder check below uses the attributes from the listing, so this reset does not
                // disturb it.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(path);
                else
                    DeleteFileA(path.c_str());
            } while (FindNextFileA(h, &found));
            // The search must be closed before the folder is removed, since an open search handle
            // keeps the folder in use.
            FindClose(h);
        }
        RemoveDirectoryA(folder.c_str());
    }
    InstallFiles& files() override { return win32; }
    ShellLinks& links() override { return shellLinks; }
    std::string base() override { return root; }
    void makeReadOnly(const std::string& path) override {
        // ASSERT macros need a function returning void, and a failure leaves only this helper; the
        // test itself runs on.
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    void makeHidden(const std::string& path) override {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    }
    // Shared for reading, as a program that reads a file it keeps open shares it.
    HANDLE held = INVALID_HANDLE_VALUE;
    void hold(const std::string& path) override {
        // Sharing for reading alone lets readFile succeed while the file is held, but makes
        // deletion and replacement fail.
        held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    void release(const std::string&) override {
        CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
    }
};
#endif

using Factory = std::unique_ptr<FilesUnderTest> (*)();

// The parameter is a factory and not an environment, so no test sees files left by another.
class InstallContract : public ::testing::TestWithParam<Factory> {
protected:
    void SetUp() override { t = GetParam()(); }
    std::string at(const std::string& name) { return t->base() + "\\" + name; }
    std::unique_ptr<FilesUnderTest> t;
};

TEST_P(InstallContract, FoldersAreMadeOneLevelAtATimeAndGoOnlyWhenEmptyAndNotCurrent) {
    InstallFiles& f = t->files();
    EXPECT_FALSE(f.createFolder(at("a\\b"))) << "the folder above is missing";
    ASSERT_TRUE(f.createFolder(at("a")));
    EXPECT_FALSE(f.createFolder(at("a"))) << "it exists";
    ASSERT_TRUE(f.createFolder(at("a\\b")));
    EXPECT_TRUE(f.folderExists(at("A\\B"))) << "names compare without regard to case";
    EXPECT_FALSE(f.fileExists(at("a\\b")));
    EXPECT_FALSE(f.removeFolder(at("a"))) << "not empty";
    // The current folder belongs to the whole process, so a test that changes it must leave the
    // folder before it can be removed.
    ASSERT_TRUE(f.setCurrentFolder(at("a\\b")));
    EXPECT_FALSE(f.removeFolder(at("a\\b"))) << "the current folder";
    ASSERT_TRUE(f.setCurrentFolder(t->base()));
    EXPECT_TRUE(f.removeFolder(at("a\\b\\"))) << "a trailing backslash is allowed";
    ASSERT_TRUE(f.setCurrentFolder(at("a")));
    // Moves to the drive's root so that neither "a" nor the base folder is current when they are
    // removed.
    ASSERT_TRUE(f.setCurrentFolder("C:\\"));
    EXPECT_TRUE(f.removeFolder(at("a")));
    EXPECT_FALSE(f.folderExists(at("a")));
    EXPECT_FALSE(f.removeFolder(at("a"))) << "missing";
}

TEST_P(InstallContract, ReadOnlyFilesResistDeletionAndOverwritingUntilMadeNormal) {
    InstallFiles& f = t->files();
    ASSERT_TRUE(f.writeFile(at("one.txt"), "first"));
    ASSERT_TRUE(f.writeFile(at("two.txt"), "second"));
    t->makeReadOnly(at("two.txt"));
    // Windows also refuses to copy over a read-only file; Wine does not, so that is the twin's rule alone.
    EXPECT_FALSE(f.deleteFile(at("two.txt")));
    ASSERT_TRUE(f.setNormalAttributes(at("two.txt")));
    EXPECT_TRUE(f.copyFile(at("one.txt"), at("two.txt"))) << "a copy replaces a normal file";
    EXPECT_TRUE(f.deleteFile(at("two.txt")));
    EXPECT_FALSE(f.deleteFile(at("two.txt"))) << "missing";
    EXPECT_FALSE(f.copyFile(at("none.txt"), at("two.txt")));
    // Copying does not make the missing folder.
    EXPECT_FALSE(f.copyFile(at("one.txt"), at("no folder\\one.txt")));
}

TEST_P(InstallContract, RenameNeverReplacesAnExistingFile) {
    InstallFiles& f = t->files();
    ASSERT_TRUE(f.writeFile(at("a.lnk"), "a"));
    ASSERT_TRUE(f.writeFile(at("b.lnk"), "b"));
    // A refused rename must leave the source in place, for the same file is renamed successfully
    // below. Replacing an existing target is left to replaceFile.
    EXPECT_FALSE(f.renameFile(at("a.lnk"), at("b.lnk")));
    EXPECT_FALSE(f.renameFile(at("c.lnk"), at("d.lnk")));
    ASSERT_TRUE(f.deleteFile(at("b.lnk")));
    EXPECT_TRUE(f.renameFile(at("a.lnk"), at("b.lnk")));
    EXPECT_FALSE(f.fileExists(at("a.lnk")));
    EXPECT_TRUE(f.fileExists(at("b.lnk")));
}

TEST_P(InstallContract, AWrittenFileReadsBackAndReplacesItsTargetInOneStep) {
    InstallFiles& f = t->files();
    std::string bytes(70000, '\0');
    // As 31 is odd, every 256 bytes run through all byte values, zero and line ends included; byte
    // 9 is 279 % 256 = 23. Stopping at a zero or translating line ends would show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 256);
    ASSERT_TRUE(f.writeFile(at("new.exe"), bytes));
    EXPECT_EQ(f.readFile(at("new.exe")), bytes);
    EXPECT_EQ(f.readFile(at("missing.exe")), std::nullopt);
    ASSERT_TRUE(f.writeFile(at("empty.txt"), ""));
    // An empty file gives an empty string, and nullopt is kept for a file that cannot be read.
    EXPECT_EQ(f.readFile(at("empty.txt")), "");
    ASSERT_TRUE(f.writeFile(at("old.exe"), "old"));
    ASSERT_TRUE(f.replaceFile(at("new.exe"), at("old.exe")));
    EXPECT_EQ(f.readFile(at("old.exe")), bytes);
    EXPECT_FALSE(f.fileExists(at("new.exe")));
    EXPECT_FALSE(f.replaceFile(at("new.exe"), at("old.exe"))) << "the source is gone";
    EXPECT_TRUE(f.replaceFile(at("old.exe"), at("fresh.exe"))) << "a missing target is made";
    EXPECT_EQ(f.readFile(at("fresh.exe")), bytes);
}

TEST_P(InstallContract, AFileHeldOpenElsewhereIsInUseAndCannotBeDeletedOrReplaced) {
    InstallFiles& f = t->files();
    ASSERT_TRUE(f.writeFile(at("held.exe"), "running"));
    ASSERT_TRUE(f.writeFile(at("new.exe"), "new"));
    EXPECT_FALSE(f.inUse(at("held.exe")));
    EXPECT_FALSE(f.inUse(at("missing.exe")));
    t->makeReadOnly(at("new.exe"));
    // A probe that took every refused opening for writing as use would fail here.
    EXPECT_FALSE(f.inUse(at("new.exe"))) << "read-only is not in use";
    ASSERT_TRUE(f.setNormalAttributes(at("new.exe")));
    t->hold(at("held.exe"));
    EXPECT_TRUE(f.inUse(at("held.exe")));
    EXPECT_FALSE(f.deleteFile(at("held.exe")));
    // The refused replacement must leave both files as they were: the target is read next, and the
    // source is used again after release.
    EXPECT_FALSE(f.replaceFile(at("new.exe"), at("held.exe")));
    EXPECT_EQ(f.readFile(at("held.exe")), "running");
    t->release(at("held.exe"));
    EXPECT_FALSE(f.inUse(at("held.exe")));
    EXPECT_TRUE(f.replaceFile(at("new.exe"), at("held.exe")));
}

TEST_P(InstallContract, OrdinaryFilesLeaveOutFoldersAndHiddenFiles) {
    InstallFiles& f = t->files();
    ASSERT_TRUE(f.writeFile(at("mine.doc"), "x"));
    ASSERT_TRUE(f.writeFile(at("kept.txt"), "x"));
    ASSERT_TRUE(f.writeFile(at("secret.ini"), "x"));
    t->makeReadOnly(at("kept.txt"));
    t->makeHidden(at("secret.ini"));
    ASSERT_TRUE(f.createFolder(at("sub")));
    auto names = f.ordinaryFiles(t->base());
    ASSERT_TRUE(names);
    // The contract promises no order, so the names are sorted before the comparison. Read-only
    // files count as ordinary.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"kept.txt", "mine.doc"}));
    // A missing folder gives no list at all, which differs from an empty list.
    EXPECT_FALSE(f.ordinaryFiles(at("missing")));
}

TEST_P(InstallContract, ALinkGivesBackItsTarget) {
    InstallFiles& f = t->files();
    ASSERT_TRUE(f.writeFile(at("target.exe"), "MZ"));
    ASSERT_TRUE(t->links().create(at("target.lnk"), at("target.exe")));
    EXPECT_TRUE(f.fileExists(at("target.lnk")));
    EXPECT_EQ(t->links().target(at("target.lnk")), at("target.exe"));
    EXPECT_FALSE(t->links().target(at("target.exe"))) << "no link";
    EXPECT_FALSE(t->links().create(at("missing\\target.lnk"), at("target.exe")));
}

std::unique_ptr<FilesUnderTest> memoryFiles() { return std::make_unique<MemoryUnderTest>(); }
INSTANTIATE_TEST_SUITE_P(Memory, InstallContract, ::testing::Values(&memoryFiles));
#ifdef _WIN32
std::unique_ptr<FilesUnderTest> win32Files() { return std::make_unique<Win32UnderTest>(); }
INSTANTIATE_TEST_SUITE_P(Win32, InstallContract, ::testing::Values(&win32Files));
#endif

} // namespace
} // namespace ql
