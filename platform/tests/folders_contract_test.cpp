// The contract of the folders interface and of registry subkeys, run against the in-memory twins
// and, under Wine, the Win32 implementations.
#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>
#ifdef _WIN32
#include <platform/win32/win32_folders.h>
#include <platform/win32/win32_platform.h>
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>

namespace ql {
namespace {

// A file system to test and a way to make files in it, under a folder of the test's own.
struct FoldersUnderTest {
    // Virtual because the fixture deletes the object through this base type, and the Win32 one
    // removes its files in its destructor.
    virtual ~FoldersUnderTest() = default;
    virtual Folders& folders() = 0;
    virtual std::string base() = 0; // ends with a backslash
    virtual void makeFolder(const std::string& path) = 0;
    virtual void makeFile(const std::string& path, const std::string& contents) = 0;
    // A file or folder that the test made through the interface, to be removed afterwards.
    virtual void madeThrough(const std::string& /*path*/) {}
    // A file's read-only, hidden, system and archive marks, with Windows' values.
    virtual void setAttributes(const std::string& path, unsigned attributes) = 0;
    // Only the four marks in kMarks are reported, and 0 for a path that does not exist, so results
    // compare directly with the constants below.
    virtual unsigned attributes(const std::string& path) = 0;
};

constexpr unsigned kReadOnly = 0x1, kHidden = 0x2, kSystem = 0x4, kArchive = 0x20;
constexpr unsigned kMarks = kReadOnly | kHidden | kSystem | kArchive;

// Needs no cleanup and so keeps the empty madeThrough: the files are gone with the object, and
// each test makes a new one.
struct MemoryUnderTest final : FoldersUnderTest {
    MemoryFolders memory;
    Folders& folders() override { return memory; }
    std::string base() override { return "C:\\Contract\\"; }
    void makeFolder(const std::string& path) override { memory.addFolder(path); }
    void makeFile(const std::string& path, const std::string& contents) override { memory.addFile(path, contents); }
    void setAttributes(const std::string& path, unsigned attributes) override {
        memory.setAttributes(path, attributes);
    }
    unsigned attributes(const std::string& path) override { return memory.attributes(path).value_or(0) & kMarks; }
};

#ifdef _WIN32
// Works in a real folder under the system's temp folder. Whatever a test creates there must be
// recorded in made, or the destructor can't empty the folder and remove it.
struct Win32UnderTest final : FoldersUnderTest {
    Win32Folders win32;
    std::string root;
    std::vector<std::string> made; // to remove again, deepest last
    Win32UnderTest() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps two test runs at the same time out of each other's folder.
        root = std::string(temp) + "ql-folders-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(root.c_str(), nullptr);
    }
    ~Win32UnderTest() override {
        // Descending order puts a folder's contents before the folder, since a longer path sorts
        // after its own prefix: "Sub\Two.bin" is removed before "Sub", which must be empty by
        // then.
        std::sort(made.begin(), made.end(), [](const std::string& a, const std::string& b) { return a > b; });
        for (const std::string& p : made) {
            // Windows refuses to delete a read-only file, and a test may have left that mark set.
            SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            // deleteFile returns false for a folder, which then goes to RemoveDirectoryA. Paths a
            // test has already deleted or renamed fail both calls, and that is ignored.
            if (!win32.deleteFile(p)) RemoveDirectoryA(p.c_str()); // the folders have ASCII names
        }
        RemoveDirectoryA(root.c_str());
    }
    Folders& folders() override { return win32; }
    std::string base() override { return root; }
    void makeFolder(const std::string& path) override {
        ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
        made.push_back(path);
    }
    void makeFile(const std::string& path, const std::string& contents) override {
        // Goes through the class under test, so replaceFile must also create a file that is not
        // there yet.
        ASSERT_TRUE(win32.replaceFile(path, contents)) << path;
        made.push_back(path);
    }
    void madeThrough(const std::string& path) override { made.push_back(path); }
    void setAttributes(const std::string& path, unsigned attributes) override {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
    }
    unsigned attributes(const std::string& path) override {
        const DWORD a = GetFileAttributesA(path.c_str());
        // The mask drops other bits, such as the one that marks a folder, which the tests don't
        // compare.
        return a == INVALID_FILE_ATTRIBUTES ? 0 : a & kMarks;
    }
};
#endif

using Factory = std::unique_ptr<FoldersUnderTest> (*)();

// Each test starts from a new file system with the same content: One.txt and Sub in the base
// folder, and Deeper and two files in Sub. The tests that expect two entries in the base folder
// rely on this.
class FoldersContract : public ::testing::TestWithParam<Factory> {
protected:
    void SetUp() override {
        fs = GetParam()();
        b = fs->base();
        fs->makeFolder(b + "Sub");
        fs->makeFolder(b + "Sub\\Deeper");
        fs->makeFile(b + "One.txt", "one\r\n");
        // The explicit length keeps the zero byte and what follows it; without it the string would
        // end after "t". A reader that stops at a zero or converts text would fail on these bytes.
        fs->makeFile(b + "Sub\\Two.bin", std::string("t\0w\xffo", 5));
        fs->makeFile(b + "Sub\\Caf\xc3\xa9.txt", "");
    }
    std::unique_ptr<FoldersUnderTest> fs;
    std::string b;
};

// The order of a listing is not part of the contract, so entries are compared as pairs sorted by
// name.
std::vector<std::pair<std::string, bool>> sorted(const std::vector<FolderEntry>& entries) {
    std::vector<std::pair<std::string, bool>> out;
    for (const FolderEntry& e : entries) out.emplace_back(e.name, e.isFolder);
    std::sort(out.begin(), out.end());
    return out;
}

TEST_P(FoldersContract, ListsEntriesWithoutDotsAndCountsListings) {
    Folders& f = fs->folders();
    const std::size_t before = f.listings();
    const auto top = f.list(b);
    ASSERT_TRUE(top);
    EXPECT_EQ(sorted(*top), (std::vector<std::pair<std::string, bool>>{{"One.txt", false}, {"Sub", true}}));
    const auto sub = f.list(b + "sub"); // names without regard to case, no trailing backslash
    ASSERT_TRUE(sub);
    EXPECT_EQ(sorted(*sub), (std::vector<std::pair<std::string, bool>>{
                                {"Caf\xc3\xa9.txt", false}, {"Deeper", true}, {"Two.bin", false}}));
    // An empty folder gives an empty list, while a missing folder or a file gives no list at all.
    const auto empty = f.list(b + "Sub\\Deeper\\");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(f.list(b + "Missing"));
    EXPECT_FALSE(f.list(b + "One.txt"));
    // The five calls to list above, the two that failed included: each attempt counts.
    EXPECT_EQ(f.listings() - before, 5u);
}

TEST_P(FoldersContract, ReadsWholeFilesAndTellsWhatExists) {
    Folders& f = fs->folders();
    EXPECT_EQ(f.readFile(b + "ONE.TXT"), "one\r\n");
    EXPECT_EQ(f.readFile(b + "Sub\\Two.bin"), std::string("t\0w\xffo", 5));
    // An empty file reads as an empty string, which differs from the missing result for a file
    // that can't be read.
    EXPECT_EQ(f.readFile(b + "Sub\\Caf\xc3\xa9.txt"), "");
    EXPECT_FALSE(f.readFile(b + "Missing.txt"));
    EXPECT_FALSE(f.readFile(b + "Sub"));
    EXPECT_TRUE(f.exists(b + "Sub"));
    EXPECT_TRUE(f.exists(b + "sub\\two.bin"));
    EXPECT_FALSE(f.exists(b + "Sub\\Three"));
}

TEST_P(FoldersContract, ReplacesAndDeletesFiles) {
    Folders& f = fs->folders();
    EXPECT_TRUE(f.replaceFile(b + "One.txt", "new"));
    EXPECT_EQ(f.readFile(b + "One.txt"), "new");
    const auto entries = f.list(b);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 2u) << "nothing is left beside the replaced file";
    // A missing parent folder is not created along the way.
    EXPECT_FALSE(f.replaceFile(b + "Missing\\x.txt", "x"));
    EXPECT_FALSE(f.replaceFile(b + "Sub", "x")) << "a folder is not replaced by a file";
    EXPECT_TRUE(f.deleteFile(b + "one.txt"));
    EXPECT_FALSE(f.exists(b + "One.txt"));
    EXPECT_FALSE(f.deleteFile(b + "One.txt"));
    EXPECT_FALSE(f.deleteFile(b + "Sub"));
}

TEST_P(FoldersContract, RefusesToReplaceAReadOnlyFileAndLeavesItAsItWas) {
    Folders& f = fs->folders();
    // The archive mark is set as well, so that the comparison below shows the refusal changed
    // neither mark.
    fs->setAttributes(b + "One.txt", kReadOnly | kArchive);
    EXPECT_TRUE(f.readOnly(b + "one.txt"));
    EXPECT_FALSE(f.replaceFile(b + "One.txt", "new"));
    EXPECT_EQ(f.readFile(b + "One.txt"), "one\r\n");
    EXPECT_EQ(fs->attributes(b + "One.txt"), kReadOnly | kArchive);
    const auto entries = f.list(b);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 2u) << "nothing is left beside the refused file";
    EXPECT_FALSE(f.readOnly(b + "Sub\\Two.bin"));
    EXPECT_FALSE(f.readOnly(b + "Missing.txt"));
    EXPECT_FALSE(f.readOnly(b + "Sub"));
}

TEST_P(FoldersContract, ReplacedFileKeepsItsAttributes) {
    Folders& f = fs->folders();
    // Archive is in each combination because Windows sets it on files that are written, so a set
    // without it might not come back unchanged.
    for (const unsigned marks : {kArchive, kHidden | kArchive, kSystem | kArchive, kHidden | kSystem | kArchive}) {
        fs->setAttributes(b + "One.txt", marks);
        // Checks that the marks took hold first, so that a later difference can only come from the
        // replacement.
        ASSERT_EQ(fs->attributes(b + "One.txt"), marks);
        const std::string contents = "marks " + std::to_string(marks);
        EXPECT_TRUE(f.replaceFile(b + "One.txt", contents)) << marks;
        EXPECT_EQ(f.readFile(b + "One.txt"), contents) << marks;
        EXPECT_EQ(fs->attributes(b + "One.txt"), marks);
    }
    const auto entries = f.list(b);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 2u) << "nothing is left beside the replaced file";
}

// A replacement stopped between its two renames leaves the whole new file under its pending name and
// none under its own; the next read, existence check or replacement puts it in its place.
TEST_P(FoldersContract, PendingNewFileBesideAMissingOneIsPutInItsPlace) {
    Folders& f = fs->folders();
    fs->makeFile(b + "Read.txt.ql-new", "whole new");
    // The read below renames the pending file, so cleanup needs the final name too; makeFile
    // recorded only the pending one.
    fs->madeThrough(b + "Read.txt");
    EXPECT_EQ(f.readFile(b + "Read.txt"), "whole new");
    EXPECT_FALSE(f.exists(b + "Read.txt.ql-new"));

    fs->makeFile(b + "Seen.txt.ql-new", "seen");
    fs->madeThrough(b + "Seen.txt");
    // Here the existence check alone must do the renaming, before anything reads the file.
    EXPECT_TRUE(f.exists(b + "Seen.txt"));
    EXPECT_EQ(f.readFile(b + "Seen.txt"), "seen");

    fs->makeFile(b + "Next.txt.ql-new", "left");
    fs->madeThrough(b + "Next.txt");
    // The new contents must win over the pending "left", and the pending file must not stay
    // behind.
    EXPECT_TRUE(f.replaceFile(b + "Next.txt", "next"));
    EXPECT_EQ(f.readFile(b + "Next.txt"), "next");
    EXPECT_FALSE(f.exists(b + "Next.txt.ql-new"));

    // Beside a file that is there, a pending one is never taken for it, and a replacement clears it.
    fs->makeFile(b + "One.txt.ql-new", "stale");
    EXPECT_EQ(f.readFile(b + "One.txt"), "one\r\n");
    EXPECT_TRUE(f.replaceFile(b + "One.txt", "fresh"));
    EXPECT_EQ(f.readFile(b + "One.txt"), "fresh");
    EXPECT_FALSE(f.exists(b + "One.txt.ql-new"));

    // One listing at the end shows that no pending name survived any of the four cases.
    const auto entries = f.list(b);
    ASSERT_TRUE(entries);
    EXPECT_EQ(sorted(*entries),
              (std::vector<std::pair<std::string, bool>>{
                  {"Next.txt", false}, {"One.txt", false}, {"Read.txt", false}, {"Seen.txt", false}, {"Sub", true}}));
}

TEST_P(FoldersContract, MakesOneFolderInsideAnExistingOne) {
    Folders& f = fs->folders();
    // Recorded before the folder is made, which does no harm if the creation fails, as cleanup
    // ignores missing paths.
    fs->madeThrough(b + "New");
    EXPECT_TRUE(f.createFolder(b + "New"));
    EXPECT_TRUE(f.createFolder(b + "new")) << "a folder that is there already";
    const auto entries = f.list(b + "New");
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
    EXPECT_TRUE(f.replaceFile(b + "New\\In.txt", "in")) << "a file can be written into it";
    fs->madeThrough(b + "New\\In.txt");
    EXPECT_TRUE(f.createFolder(b + "Sub")) << "made before";
    EXPECT_FALSE(f.createFolder(b + "One.txt")) << "a file of that name";
    EXPECT_FALSE(f.createFolder(b + "Missing\\Deeper")) << "no parent folder";
    // The refused call must not have made the parent either.
    EXPECT_FALSE(f.exists(b + "Missing"));
    // Windows does not allow "<" in a file name, and the in-memory twin has to refuse it as well.
    EXPECT_FALSE(f.createFolder(b + "a<b")) << "a name the system refuses";
}

TEST_P(FoldersContract, DrivesAreLettersWithColons) {
    const std::vector<std::string> drives = fs->folders().drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
    // The first two characters of the base path are its drive, "C:" for the in-memory files, and
    // that drive must be among those listed.
    EXPECT_NE(std::find(drives.begin(), drives.end(), fs->base().substr(0, 2)), drives.end());
    for (const std::string& d : drives) EXPECT_TRUE(d.size() == 2 && d[1] == ':' && d[0] >= 'A' && d[0] <= 'Z') << d;
}

// The plus sign turns the lambda, which captures nothing, into the plain function pointer that
// Factory names.
INSTANTIATE_TEST_SUITE_P(Memory, FoldersContract, ::testing::Values(+[]() -> std::unique_ptr<FoldersUnderTest> {
                             return std::make_unique<MemoryUnderTest>();
                         }));
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Win32, FoldersContract, ::testing::Values(+[]() -> std::unique_ptr<FoldersUnderTest> {
                             return std::make_unique<Win32UnderTest>();
                         }));
#endif

// Subkeys, under a key of the test's own.
const std::string kBase = "Software\\Korvath\\QuillorySubkeyContractTest";

// Runs the same checks on a registry type R and a subkey lister S. Keys are made through R and
// listed through S, so both must see the same store.
template <class R, class S> void checkSubkeys() {
    R registry;
    S subkeys = [&] {
        // A lister that takes a registry is tied to the one made above; one without such a
        // constructor is made on its own. The choice must be made at compile time, since only one
        // of the two forms need compile for a given S.
        if constexpr (std::is_constructible_v<S, R&>)
            return S(registry);
        else
            return S();
    }();
    // Clears what an interrupted earlier run may have left, and requires that deleting a missing
    // key does not throw.
    registry.deleteKey(RootKey::CurrentUser, kBase);
    EXPECT_FALSE(subkeys.subkeyNames(RootKey::CurrentUser, kBase));
    // Creating the deepest key makes its parents too. The listing must then show "b" but not
    // "Deeper", which is one level further down.
    registry.openKey(RootKey::CurrentUser, kBase + "\\b\\Deeper", true);
    registry.openKey(RootKey::CurrentUser, kBase + "\\a", true);
    registry.openKey(RootKey::CurrentUser, kBase, false)->writeString("value", "is no key");
    // A leading backslash in the path must make no difference.
    auto names = subkeys.subkeyNames(RootKey::CurrentUser, "\\" + kBase);
    ASSERT_TRUE(names);
    // Only the names matter here, not their letter case. The cast to unsigned char is needed
    // because tolower is undefined for negative values.
    for (std::string& n : *names)
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"a", "b"}));
    // A key without subkeys gives an empty list, unlike the missing key at the start, which gives
    // none.
    EXPECT_EQ(subkeys.subkeyNames(RootKey::CurrentUser, kBase + "\\a"), std::vector<std::string>{});
    // Leaves nothing behind in the user's real registry when R is the Win32 one.
    registry.deleteKey(RootKey::CurrentUser, kBase);
}

TEST(RegistrySubkeysContract, Memory) { checkSubkeys<MemoryRegistry, MemoryRegistrySubkeys>(); }
#ifdef _WIN32
TEST(RegistrySubkeysContract, Win32) { checkSubkeys<Win32Registry, Win32RegistrySubkeys>(); }
#endif

} // namespace
} // namespace ql
