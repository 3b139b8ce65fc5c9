// The contract of each platform interface, run against every implementation built here.
#include <platform/capture_shield.h>
#include <platform/memory/memory_registry.h>
#include <platform/memory/memory_services.h>
#ifdef _WIN32
#include <platform/win32/win32_platform.h>
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace ql {
namespace {

// Every test works under its own key, removed afterwards, so the real registry keeps nothing.
const std::string kBase = "Software\\Korvath\\QuilloryContractTest";

// Gives every implementation a factory of the same signature, so that a plain function pointer can
// serve as the test parameter. R must derive from Registry and need no constructor arguments.
template <class R> std::unique_ptr<Registry> makeRegistry() { return std::make_unique<R>(); }

using RegistryFactory = std::unique_ptr<Registry> (*)();

class RegistryContract : public ::testing::TestWithParam<RegistryFactory> {
protected:
    void SetUp() override {
        reg = GetParam()();
        // Clears what an interrupted run may have left. Deleting a missing key is no error, so
        // this also works the first time.
        reg->deleteKey(RootKey::CurrentUser, kBase);
    }
    // GoogleTest calls this even after a failed ASSERT in the test body, so the key goes in that
    // case too.
    void TearDown() override { reg->deleteKey(RootKey::CurrentUser, kBase); }
    std::unique_ptr<Registry> reg;
};

TEST_P(RegistryContract, KeysAreMadeOnlyWhenAsked) {
    EXPECT_EQ(reg->openKey(RootKey::CurrentUser, kBase + "\\A", false), nullptr);
    EXPECT_FALSE(reg->keyExists(RootKey::CurrentUser, kBase + "\\A"));
    // Asking for "A\B" makes the missing "A" on the way, which the next line checks.
    ASSERT_NE(reg->openKey(RootKey::CurrentUser, kBase + "\\A\\B", true), nullptr);
    EXPECT_TRUE(reg->keyExists(RootKey::CurrentUser, kBase + "\\A"));
    EXPECT_TRUE(reg->keyExists(RootKey::CurrentUser, kBase + "\\a\\b")) << "key names ignore case";
    EXPECT_NE(reg->openKey(RootKey::CurrentUser, kBase + "\\A\\B", false), nullptr);
}

TEST_P(RegistryContract, ValuesReadBackByTypeAndIgnoreCase) {
    auto key = reg->openKey(RootKey::CurrentUser, kBase, true);
    key->writeString("Text", "héllo | world");
    key->writeDword("Flag", 7);
    key->writeString("Empty", "");
    EXPECT_EQ(key->readString("text"), "héllo | world");
    EXPECT_EQ(key->readDword("FLAG"), 7u);
    // An empty text is a value of its own and must not read as a missing one.
    EXPECT_EQ(key->readString("Empty"), "");
    EXPECT_EQ(key->readString("Flag"), std::nullopt) << "a number is no text";
    EXPECT_EQ(key->readDword("Text"), std::nullopt) << "a text is no number";
    EXPECT_EQ(key->readString("Missing"), std::nullopt);
    // Another spelling of the name overwrites the same value and adds no second one.
    key->writeString("TEXT", "second");
    EXPECT_EQ(key->readString("Text"), "second");
    key->deleteValue("text");
    // Deleting a value that is not there passes silently.
    key->deleteValue("never there");
    EXPECT_EQ(key->readString("Text"), std::nullopt);
}

TEST_P(RegistryContract, EnumerationGivesEveryValueOnceWithItsData) {
    auto key = reg->openKey(RootKey::CurrentUser, kBase, true);
    // Names written in ascending order come back in that order on every implementation
    // (Windows keeps write order, Wine sorts by name).
    for (int i = 0; i < 300; ++i) {
        char name[32];
        // The zero padding makes name order equal write order: "Favorite00009" comes before
        // "Favorite00010", whereas "Favorite10" would sort before "Favorite9".
        std::snprintf(name, sizeof name, "Favorite%05d", i);
        // The length rises and then drops: value 49 is 49 x's and "49", value 50 is just "50". A
        // reused buffer that kept the tail of the longer text would show.
        key->writeString(name, std::string(static_cast<std::size_t>(i % 50), 'x') + std::to_string(i));
    }
    key->writeDword("Number", 1);
    std::vector<std::string> names;
    std::map<std::string, std::string> data;
    int numbers = 0;
    key->forEachValue([&](const std::string& name, const std::optional<std::string>& value) {
        // A value that is not text arrives without data, so it is still reported and can be
        // counted.
        if (!value) {
            ++numbers;
            return;
        }
        names.push_back(name);
        data[name] = *value;
    });
    EXPECT_EQ(numbers, 1);
    EXPECT_EQ(key->valueCount(), 301u);
    // An ASSERT, because the loop below indexes names up to 299.
    ASSERT_EQ(names.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Favorite%05d", i);
        EXPECT_EQ(names[static_cast<std::size_t>(i)], name);
        EXPECT_EQ(data[name], std::string(static_cast<std::size_t>(i % 50), 'x') + std::to_string(i));
    }
}

// Names and texts are UTF-8, whatever the system's code page.
TEST_P(RegistryContract, NamesAndTextsBeyondTheCodePageReadBack) {
    // The emoji lies outside the Basic Multilingual Plane and needs a surrogate pair in UTF-16, so
    // a conversion that handles single units only would break it.
    const std::string text = "Café Grüße Ελληνικά 中文 😀";
    auto key = reg->openKey(RootKey::CurrentUser, kBase + "\\Grüße 中文", true);
    key->writeString("Ελληνικά", text);
    key->writeString("😀", "x");
    EXPECT_EQ(key->readString("ελληνικά"), text) << "value names ignore case beyond ASCII";
    EXPECT_NE(reg->openKey(RootKey::CurrentUser, kBase + "\\GRÜßE 中文", false), nullptr)
        << "key names ignore case beyond ASCII";
    std::map<std::string, std::string> listed;
    key->forEachValue([&](const std::string& name, const std::optional<std::string>& value) {
        listed[name] = value.value_or("not text");
    });
    EXPECT_EQ(listed, (std::map<std::string, std::string>{{"Ελληνικά", text}, {"😀", "x"}}));
    // The new name is a bare name and not a path: the key stays under its parent, here kBase.
    reg->renameKey(RootKey::CurrentUser, kBase + "\\Grüße 中文", "Été");
    EXPECT_TRUE(reg->keyExists(RootKey::CurrentUser, kBase + "\\Été"));
    reg->deleteKey(RootKey::CurrentUser, kBase + "\\Été");
    EXPECT_FALSE(reg->keyExists(RootKey::CurrentUser, kBase + "\\Été"));
}

TEST_P(RegistryContract, DeleteAndRenameMoveWholeTrees) {
    reg->openKey(RootKey::CurrentUser, kBase + "\\Stage\\Inner", true)->writeString("v", "inner");
    reg->openKey(RootKey::CurrentUser, kBase + "\\Stage", true)->writeString("v", "outer");
    reg->openKey(RootKey::CurrentUser, kBase + "\\Live", true)->writeString("old", "x");
    // The refused rename must leave Stage whole, since the same rename is made again below and its
    // contents are then checked.
    EXPECT_THROW(reg->renameKey(RootKey::CurrentUser, kBase + "\\Stage", "Live"), RegistryError)
        << "renaming onto an existing key fails";
    // To put a new tree in place of an old one, a caller has to delete the old key first; renaming
    // does not do it.
    reg->deleteKey(RootKey::CurrentUser, kBase + "\\Live");
    EXPECT_FALSE(reg->keyExists(RootKey::CurrentUser, kBase + "\\Live"));
    reg->renameKey(RootKey::CurrentUser, kBase + "\\Stage", "Live");
    EXPECT_FALSE(reg->keyExists(RootKey::CurrentUser, kBase + "\\Stage"));
    EXPECT_EQ(reg->openKey(RootKey::CurrentUser, kBase + "\\Live", false)->readString("v"), "outer");
    EXPECT_EQ(reg->openKey(RootKey::CurrentUser, kBase + "\\Live\\Inner", false)->readString("v"), "inner");
    // The value of the old Live must not be mixed into the tree that took its name.
    EXPECT_EQ(reg->openKey(RootKey::CurrentUser, kBase + "\\Live", false)->readString("old"), std::nullopt);
    EXPECT_THROW(reg->renameKey(RootKey::CurrentUser, kBase + "\\Missing", "Other"), RegistryError);
    reg->deleteKey(RootKey::CurrentUser, kBase + "\\Missing"); // not an error
}

// A listing that cannot go on fails; it never ends quietly as if the key held no more values.
TEST_P(RegistryContract, AListingOfAKeyDeletedUnderItFails) {
    auto key = reg->openKey(RootKey::CurrentUser, kBase + "\\Gone", true);
    key->writeString("a", "1");
    key->writeString("b", "2");
    // The key object stays open while its key is deleted, so the calls below work on a key that no
    // longer exists.
    reg->deleteKey(RootKey::CurrentUser, kBase + "\\Gone");
    std::vector<std::string> seen;
    EXPECT_THROW(
        key->forEachValue([&](const std::string& name, const std::optional<std::string>&) { seen.push_back(name); }),
        RegistryError);
    // The failure comes before the first value is handed out, not after a partial listing.
    EXPECT_TRUE(seen.empty());
    EXPECT_THROW((void)key->valueCount(), RegistryError);
}

TEST_P(RegistryContract, FlushWritesWhatWasWritten) {
    auto key = reg->openKey(RootKey::CurrentUser, kBase, true);
    key->writeString("v", "kept");
    key->flush();
    // Reads through a second key object, not through the one that wrote the value.
    EXPECT_EQ(reg->openKey(RootKey::CurrentUser, kBase, false)->readString("v"), "kept");
}

#ifdef _WIN32
// Both factories share one suite, so the test names end in /0 for the memory registry and /1 for
// the Win32 one.
INSTANTIATE_TEST_SUITE_P(Registries, RegistryContract,
                         ::testing::Values(&makeRegistry<MemoryRegistry>, &makeRegistry<Win32Registry>));
#else
INSTANTIATE_TEST_SUITE_P(Registries, RegistryContract, ::testing::Values(&makeRegistry<MemoryRegistry>));
#endif

TEST(MemoryRegistry, KeepsWriteOrderAndFailsTheChosenWrite) {
    MemoryRegistry reg;
    auto key = reg.openKey(RootKey::CurrentUser, "K", true);
    key->writeString("b", "1");
    key->writeString("a", "2");
    key->writeString("B", "3"); // an overwrite keeps its place
    std::vector<std::string> order;
    key->forEachValue([&](const std::string& n, const std::optional<std::string>& v) { order.push_back(n + *v); });
    // The overwrite through "B" keeps the place and also the first spelling of the name, hence
    // "b3".
    EXPECT_EQ(order, (std::vector<std::string>{"b3", "a2"}));
    // The count starts at zero from this call: "c" is write 0 and passes, "d" is write 1 and
    // throws.
    reg.failWriteAt(1);
    key->writeString("c", "ok");
    EXPECT_THROW(key->writeString("d", "fails"), RegistryError);
    key->writeString("e", "ok again"); // the failure happens once
    // A failed write leaves no value behind.
    EXPECT_EQ(key->readString("d"), std::nullopt);
    EXPECT_EQ(key->readString("e"), "ok again");
}

TEST(MemoryRegistry, FailsTheChosenListingOnceAndJournalsEveryWrite) {
    MemoryRegistry reg;
    auto key = reg.openKey(RootKey::CurrentUser, "K", true);
    key->writeString("a", "1");
    key->writeString("b", "2");
    key->flush();
    // The listing hands out this many values and then throws. The key holds two, so 7 gives both
    // and still fails at the end. Each round sets the failure anew because it happens once.
    for (std::size_t after : {0u, 1u, 2u, 7u}) {
        reg.failListingAfter(after);
        std::size_t seen = 0;
        EXPECT_THROW(key->forEachValue([&](const std::string&, const std::optional<std::string>&) { ++seen; }),
                     RegistryError)
            << after;
        EXPECT_EQ(seen, std::min<std::size_t>(after, 2)) << after;
    }
    std::size_t seen = 0;
    key->forEachValue([&](const std::string&, const std::optional<std::string>&) { ++seen; });
    EXPECT_EQ(seen, 2u) << "once";
    // The entries are worded as failures although these operations succeeded. Creating the key,
    // each write and the flush add one each, in order; the listings add none, not even the failed
    // ones.
    EXPECT_EQ(reg.journal(), (std::vector<std::string>{"Failed to create key K", "Failed to set data for 'a'",
                                                       "Failed to set data for 'b'", "Failed to flush key HKCU\\K"}));
    // Zero picks the very next write, and a flush counts as one.
    reg.failWriteAt(0);
    EXPECT_THROW(key->flush(), RegistryError) << "a flush can fail like a write";
}

// Timers: the manual twin fires in time order, repeats, and lets a handler stop its own timer.
TEST(ManualTimers, FireInOrderAndStop) {
    ManualTimers timers;
    std::vector<std::string> log;
    // Declared before the timer starts, because the handler captures it by reference and reads the
    // id only when it fires.
    TimerId a = 0;
    a = timers.start(500, [&] {
        log.push_back("a");
        timers.stop(a);
    });
    timers.start(300, [&] { log.push_back("b"); });
    timers.advance(1000);
    // "b" is due at 300, 600 and 900 and "a" at 500, where it stops itself. The next "b", at 1200,
    // lies beyond the 1000 advanced.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "b", "b"}));
    EXPECT_FALSE(timers.running(a));
    // The clock ends at the full time advanced, not at the last firing at 900.
    EXPECT_EQ(timers.nowMs(), 1000u);
}

TEST(FileSystemContract, FoldersFollowWindowsPathRules) {
    MemoryFileSystem memory;
    memory.addFolder("C:\\Program Files\\Netscape\\Users");
    std::vector<FileSystem*> systems{&memory};
#ifdef _WIN32
    Win32FileSystem real;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "QuilloryContract\\Users";
    // CreateDirectory makes one level at a time, so the outer folder comes first; the removal
    // below goes the other way round.
    CreateDirectoryA((std::string(temp) + "QuilloryContract").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    systems.push_back(&real);
#endif
    for (FileSystem* fs : systems) {
        std::string base = fs == &memory ? "C:\\Program Files\\Netscape\\Users" : "";
#ifdef _WIN32
        if (fs != &memory) base = folder;
#endif
        std::string upper = base;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char may hold.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(fs->folderExists(base));
        EXPECT_TRUE(fs->folderExists(base + "\\"));
        EXPECT_TRUE(fs->folderExists(upper)) << "names compare without case";
        // "Users50" merely begins with the name of an existing folder; a comparison by prefix
        // would wrongly find it.
        EXPECT_FALSE(fs->folderExists(base + "50"));
    }
#ifdef _WIN32
    RemoveDirectoryA(folder.c_str());
    RemoveDirectoryA((std::string(temp) + "QuilloryContract").c_str());
#endif
}

TEST(ClipboardContract, TextGoesInAndComesOutByteForByte) {
    MemoryClipboard memory;
    std::vector<Clipboard*> boards{&memory};
#ifdef _WIN32
    Win32Clipboard real;
    boards.push_back(&real);
#endif
    for (Clipboard* c : boards) {
        // Line ends, tabs and characters beyond ASCII must all come back unchanged, trailing tabs
        // included.
        const std::string block = "QLCOPYBEGIN\r\nhttp://a/\tA é 中文 😀\t\t\t\r\nQLCOPYEND";
        ASSERT_TRUE(c->setText(block));
        EXPECT_EQ(c->text(), block);
        ASSERT_TRUE(c->setText(""));
        // Empty text that was set must read as present and empty; a missing text would turn into
        // "none" and fail. Only clear, tested below, leaves no text.
        EXPECT_EQ(c->text().value_or("none"), "");
    }
}

TEST(ClipboardContract, EveryChangeMovesTheSequenceNumberAndClearEmpties) {
    MemoryClipboard memory;
    std::vector<Clipboard*> boards{&memory};
#ifdef _WIN32
    Win32Clipboard real;
    boards.push_back(&real);
#endif
    for (Clipboard* c : boards) {
        ASSERT_TRUE(c->setText("QLCOPYBEGIN\r\nx\r\nQLCOPYEND"));
        // The number is compared only for being the same or different; how far it moves is left
        // open.
        const std::uint32_t ours = c->sequenceNumber();
        EXPECT_EQ(c->sequenceNumber(), ours) << "reading changes nothing";
        (void)c->text();
        EXPECT_EQ(c->sequenceNumber(), ours) << "reading changes nothing";
        ASSERT_TRUE(c->clear());
        EXPECT_NE(c->sequenceNumber(), ours);
        EXPECT_EQ(c->text(), std::nullopt);
    }
}

#ifdef _WIN32
// The text goes as CF_UNICODETEXT, from which Windows makes CF_TEXT for older programs; text that such a
// program put as CF_TEXT, in the system's code page, is read in UTF-8.
TEST(Win32Clipboard, TextIsUnicodeForOtherProgramsAndCodePageTextIsConverted) {
    Win32Clipboard clipboard;
    ASSERT_TRUE(clipboard.setText("Café 中文"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle still belongs to the clipboard, so it is unlocked after use but never freed here.
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    const auto* wide = static_cast<const wchar_t*>(GlobalLock(data));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), L"Caf\u00e9 \u4e2d\u6587");
    GlobalUnlock(data);
    // The clipboard can be open in one place at a time, so it must be closed before anything else
    // uses it.
    CloseClipboard();

    ASSERT_TRUE(OpenClipboard(nullptr));
    // Drops the Unicode text set above, so that the text read below can come only from the CF_TEXT
    // block.
    ASSERT_TRUE(EmptyClipboard());
    const char ansi[] = "Caf\xe9"; // Windows-1252, the system's code page under Wine here
    // The system wants a movable block, and sizeof counts the closing zero that CF_TEXT needs: 5
    // bytes for 4 characters.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof ansi);
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), ansi, sizeof ansi);
    GlobalUnlock(block);
    // Once this succeeds the system owns the block, so it must not be freed here.
    ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    CloseClipboard();
    // The single byte E9 comes back as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(clipboard.text(), "Café");
    ASSERT_TRUE(clipboard.clear());
}

TEST(Win32Clipboard, TheVaultsTextIsKeptOutOfHistoryAndCloud) {
    Win32Clipboard clipboard;
    ASSERT_TRUE(clipboard.setText("secret"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Registering a name again gives the same format number throughout the session, so this finds
    // the format that setText put there. Its presence is enough, whereas the two below are judged
    // by their value.
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatA("ExcludeClipboardContentFromMonitorProcessing")));
    for (const char* name : {"CanIncludeInClipboardHistory", "CanUploadToCloudClipboard"}) {
        HANDLE data = GetClipboardData(RegisterClipboardFormatA(name));
        ASSERT_NE(data, nullptr) << name;
        const auto* value = static_cast<const DWORD*>(GlobalLock(data));
        ASSERT_NE(value, nullptr) << name;
        // Zero is the refusal: neither the clipboard history nor the cloud may take the text.
        EXPECT_EQ(*value, 0u) << name;
        GlobalUnlock(data);
    }
    CloseClipboard();
    ASSERT_TRUE(clipboard.clear());
}
#endif

TEST(CaptureShield, TheStrongestProtectionFirstThenTheWeaker) {
    struct Case {
        std::vector<bool> answers; // what the system says to each request, in turn
        CaptureShield shield;
        std::vector<DisplayAffinity> asked;
    };
    // A request that is granted ends the asking; one that is refused leads to the weaker
    // protection, and two refusals leave the window unprotected.
    const std::vector<Case> cases = {
        {{true}, CaptureShield::Excluded, {DisplayAffinity::ExcludeFromCapture}},
        {{false, true}, CaptureShield::BlackedOut, {DisplayAffinity::ExcludeFromCapture, DisplayAffinity::Monitor}},
        {{false, false}, CaptureShield::Unprotected, {DisplayAffinity::ExcludeFromCapture, DisplayAffinity::Monitor}},
    };
    for (const Case& c : cases) {
        std::vector<DisplayAffinity> asked;
        const CaptureShield got = shieldFromCapture([&](DisplayAffinity a) {
            asked.push_back(a);
            // The request is already recorded, so the first one reads answer 0. Asking more often
            // than the case has answers makes at() throw, which fails the test.
            return c.answers.at(asked.size() - 1);
        });
        EXPECT_EQ(got, c.shield);
        EXPECT_EQ(asked, c.asked);
    }
}

#ifdef _WIN32
TEST(SingleInstance, TellsAnotherCopyFromAGuardThatCouldNotBeMade) {
    const char* const name = "Local\\QuilloryContractTestGuard";
    {
        SingleInstance first(name);
        EXPECT_EQ(first.outcome(), SingleInstance::Outcome::First);
        // The first guard must still be alive here; the block then ends both before the next part.
        SingleInstance second(name);
        EXPECT_EQ(second.outcome(), SingleInstance::Outcome::AlreadyRunning);
    }
    // A name held by an object of another kind: no mutex, and no sign of another copy either.
    const char* const taken = "Local\\QuilloryContractTestEvent";
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, taken);
    ASSERT_NE(event, nullptr);
    SingleInstance blocked(taken);
    EXPECT_EQ(blocked.outcome(), SingleInstance::Outcome::Failed);
    // Windows reports this error when a mutex is asked for under a name that an event holds.
    EXPECT_EQ(blocked.error(), static_cast<unsigned long>(ERROR_INVALID_HANDLE));
    CloseHandle(event);
}

TEST(Win32Timers, FireFromTheMessageLoop) {
    Win32Timers timers;
    int fired = 0;
    TimerId id = 0;
    id = timers.start(20, [&] {
        // Counts before comparing, so the third firing stops the timer from within its own
        // handler.
        if (++fired == 3) timers.stop(id);
    });
    // A deadline of two seconds, against 60 ms for three firings, lets a timer that never fires
    // fail the test without hanging it.
    std::uint64_t until = timers.nowMs() + 2000;
    MSG msg;
    while (fired < 3 && timers.nowMs() < until) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        // Gives up the processor between rounds; the timers reach their handlers only through the
        // messages dispatched above.
        Sleep(5);
    }
    EXPECT_EQ(fired, 3);
}
#endif

} // namespace
} // namespace ql
