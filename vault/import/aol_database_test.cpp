/*
 * Builds favorites files in memory, runs them through the database and compares the resulting
 * bytes with offsets taken from the builder, not from the database. The usual path is an
 * AolDatabaseWriter that builds an AolImage, extract with a fake mirror reader, RemoveFavorite by
 * list position, WriteBackAolFiles, and withBytes to read the new bytes through the old layout.
 * Records, favorites and heaps have to be looked at before the write-back, because that call
 * releases them. The main file and its mirror are mostly built with different gaps, so an offset
 * used in the wrong file shows up as a wrong word. Later tests damage single words and expect a
 * message or a refusal with both files unchanged.
 */
#include "aol_database.h"
#include "aol_test_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace ql {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in ql beside the type and
// outside the unnamed namespace below. A failed heap comparison then prints pairs such as (100,
// 50) instead of raw bytes.
void PrintTo(const TAOLHeapEntry& e, std::ostream* os) { *os << "(" << e.offset << ", " << e.size << ")"; }

namespace {

using aol_test::AolDatabaseWriter;
using aol_test::AolImage;
using aol_test::AolLayout;
using Fav = AolDatabaseWriter::Favorite;

// The writers store this text in slot 2's record and the fake reader compares against it, so one
// constant serves both sides. A mirror is found when extract takes the path out of the main file
// unchanged.
const std::string kMirrorPath = "C:\\America Online 5.0\\organize\\JohnSmith.mir";

// These texts are compared whole with the messages of an extraction, so a new wording in the
// database has to be repeated here. There is one text for each step that can fail, and one damaged
// file can yield several of them.
const std::string kAddresses = "ExtractFavoritesFromAOL: Failed during initial address computations.";
const std::string kFavoritesHeap = "ExtractFavoritesFromAOL: Failed during the creation of the Favorites Heap.";
const std::string kMirrorHeap = "ExtractFavoritesFromAOL: Failed during the creation of the Mirror Heap.";
const std::string kRecords = "ExtractFavoritesFromAOL: Failed during the creation of the Favorites Bookmarks.";
const std::string kGroups = "ExtractFavoritesFromAOL: Failed while copying over group names.";

// A reader that finds the mirror at kMirrorPath only; the paths it was asked for are kept.
struct MirrorFiles {
    // Nullopt plays a missing file; an empty vector plays a file that exists but has no bytes.
    // Both cases are tested.
    std::optional<AolBytes> mirror;
    std::vector<std::string> asked;
    // The function keeps a pointer to this object, so the object must live as long as the function
    // is used. Callers therefore hold a named MirrorFiles until extract has returned.
    AolDatabase::MirrorReader reader() {
        return [this](const std::string& path) -> std::optional<AolBytes> {
            // The path is noted before it is compared, so a request for a wrong path is visible
            // too.
            asked.push_back(path);
            return path == kMirrorPath ? mirror : std::nullopt;
        };
    }
};

// Without a mirror argument the reader answers nullopt to every path, which is the missing-mirror
// case. The database receives a copy of the bytes, so the caller's image keeps the state before
// any removal and can serve as the expected value.
AolExtraction load(AolDatabase& db, const AolImage& main, const std::optional<AolImage>& mirror = std::nullopt) {
    MirrorFiles files;
    if (mirror) files.mirror = mirror->bytes;
    return db.extract(main.bytes, files.reader());
}

// An image with other bytes, keeping where its parts lie.
AolImage withBytes(const AolImage& layout, const AolBytes& bytes) {
    // Offsets, lengths and the table base stay those of the build. That is what lets a test name
    // the place of a freed record after its slot word has become 0; it holds because removal does
    // not move records.
    AolImage img = layout;
    img.bytes = bytes;
    return img;
}

// ---- Installation and screen names ----

TEST(AolInstallation, VersionFromTheFolderText) {
    // The row with both versions gives "5" because 5.0 is looked for first. "AOL5" gives nothing,
    // since the whole text "5.0" is required here, unlike the single digit that decides the screen
    // names.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Program Files\\America Online 5.0", "5"},
        {"C:\\America Online 6.0", "6"},
        {"C:\\AOL 6.0 over 5.0", "5"},
        {"C:\\America Online 7.0", ""},
        {"C:\\AOL5", ""},
        {"", ""},
    };
    for (const auto& [folder, version] : cases) EXPECT_EQ(aolVersionOfFolder(folder), version) << folder;
}

TEST(AolInstallation, ScreenNamesByTheFolderDigit) {
    // Each entry tests one rule: folders are dropped with or without an extension, "notes.txt"
    // fits neither pattern, ".ABI" matches in any case, ".abi" would leave an empty name, and a
    // blank inside a name is kept.
    const std::vector<AolFolderEntry> entries = {
        {"JohnSmith", false}, {"Jane.abi", false}, {"sub", true},     {"notes.txt", false},
        {"Old.ABI", false},   {".abi", false},     {"dir.abi", true}, {"Mary Ann", false},
    };
    struct Case {
        std::string folder;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"C:\\America Online 5.0", {"JohnSmith", "Mary Ann"}},
        {"C:\\AOL65", {"JohnSmith", "Mary Ann"}}, // a 5 anywhere wins
        {"C:\\America Online 6.0", {"Jane", "Old"}},
        {"C:\\America Online 7.0", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(aolScreenNamesIn(c.folder, entries), c.names) << c.folder;
}

TEST(AolInstallation, FavoritesFileWithoutBlanks) {
    // Blanks are removed from the screen name at its ends and inside it, while the blank in the
    // folder part has to stay or the path would name another folder.
    EXPECT_EQ(aolFavoritesFilePath("C:\\AOL 5.0", "John Smith"), "C:\\AOL 5.0\\organize\\JohnSmith");
    EXPECT_EQ(aolFavoritesFilePath("C:\\AOL", " a b "), "C:\\AOL\\organize\\ab");
}

// ---- Words and texts ----

TEST(AolBytes, WordsAndTextsInsideTheBytesOnly) {
    // Low byte first, the bytes 34 12 give 0x1234, and the zero and 'c' (0x63) at offset 4 give
    // 0x6300. Offset 5 is the last byte, so a word there would need byte 6, which does not exist.
    AolBytes b = {0x34, 0x12, 'a', 'b', 0, 'c'};
    EXPECT_EQ(aolWordAt(b, 0), 0x1234);
    EXPECT_EQ(aolWordAt(b, 4), 0x6300);
    EXPECT_THROW((void)aolWordAt(b, 5), AolOutsideBytes);
    EXPECT_THROW((void)aolWordAt(b, -1), AolOutsideBytes);
    EXPECT_EQ(aolTextAt(b, 2), "ab");
    EXPECT_EQ(aolTextAt(b, 4), "");
    EXPECT_THROW((void)aolTextAt(b, 5), AolOutsideBytes); // no end inside the bytes
    EXPECT_THROW((void)aolTextAt(b, 6), AolOutsideBytes);

    // A write at offset 5 would have room for its low byte alone. The comparison with the
    // untouched copy shows that a refused write leaves not even that half behind.
    AolBytes w = b;
    EXPECT_FALSE(aolPutWord(w, 5, 0xFFFF));
    EXPECT_FALSE(aolPutWord(w, -1, 0xFFFF));
    EXPECT_EQ(w, b);
    // Of 0xBEEF the low byte 0xEF goes to offset 4 and 0xBE to offset 5, the last byte, so this is
    // the highest offset at which a word still fits.
    EXPECT_TRUE(aolPutWord(w, 4, 0xBEEF));
    EXPECT_EQ(w[4], 0xEF);
    EXPECT_EQ(w[5], 0xBE);
}

TEST(AolBytes, TextsTakeTheFirst200Characters) {
    // No zero byte exists here, so a text can end by its length alone. From offset 50 exactly 200
    // characters remain (50 to 249) and the read succeeds; from 51 there are 199, neither ended
    // nor full, and it throws.
    AolBytes b(250, 'x');
    EXPECT_EQ(aolTextAt(b, 0), std::string(200, 'x'));
    EXPECT_EQ(aolTextAt(b, 50), std::string(200, 'x'));
    EXPECT_THROW((void)aolTextAt(b, 51), AolOutsideBytes);
}

// ---- Classification ----

struct KindCase {
    std::string what;
    std::function<void(AolDatabaseWriter&)> add; // puts a record into slot 3
    // The kind expected straight after Initialize. For an entry this is provisional, because
    // ResolveLink has not yet looked at the record behind the link.
    int kind;
    std::string name, url;
};

TEST(AolClassification, EachKindOfRecord) {
    const std::vector<KindCase> cases = {
        {"group", [](auto& w) { w.group(3, "Travel"); }, 1, "Travel", ""},
        {"entry, link byte set", [](auto& w) { w.entry(3, "e", {.link = 5}); }, 2, "e", ""},
        {"entry, link byte 0", [](auto& w) { w.entry(3, "e", {.link = 0x0100}); }, 3, "e", ""},
        {"web", [](auto& w) { w.address(3, "http://A.Example/Path"); }, 4, "", "http://a.example/path"},
        {"https", [](auto& w) { w.address(3, "HTTPS://x/"); }, 4, "", "https://x/"},
        {"www.", [](auto& w) { w.address(3, "WWW.x.com"); }, 4, "", "www.x.com"},
        {"www. inside", [](auto& w) { w.address(3, "go www.x.com"); }, 0, "", "go www.x.com"},
        {"aol:", [](auto& w) { w.address(3, "aol://1234:56"); }, 5, "", "aol://1234:56"},
        {"aol: before http:", [](auto& w) { w.address(3, "http://x/aol:"); }, 5, "", "http://x/aol:"},
        {"res:", [](auto& w) { w.address(3, "res:http://x/"); }, 6, "", "res:http://x/"},
        {"res: inside", [](auto& w) { w.address(3, "Zres:"); }, 0, "", "zres:"},
        {"aolh flag 1", [](auto& w) { w.aolh(3, "aolh://x", 1, "Home"); }, 7, "Home", ""},
        {"AOLH flag 2", [](auto& w) { w.aolh(3, "AOLH", 2, "Other"); }, 8, "Other", ""},
        {"type below 65", [](auto& w) { w.address(3, "1391:44-http://x/"); }, 0, "NONE", ""},
        {"type 64", [](auto& w) { w.address(3, "@http://x/"); }, 0, "NONE", ""},
        {"type 65", [](auto& w) { w.address(3, "Anything"); }, 0, "", "anything"},
        {"type 5", [](auto& w) { w.raw(3, std::string("\x05http://x/", 11)); }, 0, "NONE", ""},
        {"code page", [](auto& w) { w.group(3, "Caf\xe9"); }, 1, "Caf\xc3\xa9", ""},
    };
    // A copy that can grow, since the table above is const. The named types share one expectation,
    // so a loop adds their rows; each lambda captures its type by value because it runs after the
    // loop has ended.
    std::vector<KindCase> all = cases;
    for (int type : {3, 4, 10, 12, 16, 19, 23, 24, 25})
        all.push_back({"named type " + std::to_string(type),
                       [type](auto& w) { w.named(3, static_cast<std::uint8_t>(type), "N"); }, 9, "N", ""});
    for (const KindCase& c : all) {
        AolDatabaseWriter w(5);
        c.add(w);
        AolImage img = w.build();
        // Initialize is called here without extract, so the places of the index block and slot
        // table are handed over from the image. The mirror stays unset.
        AolFiles files{img.bytes, img.indexBlock, img.tableBase};
        TAOLBookmark r;
        Initialize(r, files, 3);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.name, c.name) << c.what;
        EXPECT_EQ(r.url, c.url) << c.what;
        // Place and length are expected for the kind 0 rows as well: a record whose address is not
        // recognised still occupies its bytes.
        EXPECT_EQ(r.recordOffset, img.recordAt[3]) << c.what;
        EXPECT_EQ(r.recordLength, img.lengthOf[3]) << c.what;
    }
}

TEST(AolClassification, FirstSlotsAndEmptySlotsAreNone) {
    AolDatabaseWriter w(6);
    // Slot 0 gets an address that would be kind 4 in slot 3 or above, so the test shows that the
    // slot number decides before the content does. Slot 1 holds the end of the slot table, slot 2
    // the mirror path, and 4 and 5 are empty.
    w.mirrorPath(kMirrorPath).group(3, "G").address(0, "http://slot0/");
    AolImage img = w.build();
    AolFiles files{img.bytes, img.indexBlock, img.tableBase};
    for (std::size_t slot : {0, 1, 2, 4, 5}) {
        TAOLBookmark r;
        Initialize(r, files, slot);
        EXPECT_EQ(r.kind, 0) << slot;
        EXPECT_EQ(r.name, "NONE") << slot;
        EXPECT_EQ(r.slotIndex, slot);
    }
}

TEST(AolClassification, LinkWordsOfEntries) {
    AolDatabaseWriter w(8);
    // Four different numbers, so that two words read from each other's place would show. The slots
    // they name are empty, which does not matter: Initialize copies the words and does not follow
    // them.
    w.entry(3, "e", {.link = 7, .next = 5, .prior = 4, .group = 6});
    AolImage img = w.build();
    AolFiles files{img.bytes, img.indexBlock, img.tableBase};
    TAOLBookmark r;
    Initialize(r, files, 3);
    EXPECT_EQ(r.linkIndex, 7u);
    EXPECT_EQ(r.nextIndex, 5u);
    EXPECT_EQ(r.priorIndex, 4u);
    EXPECT_EQ(r.parentIndex, 6u);
}

TEST(AolClassification, ResolvedLinks) {
    struct Case {
        std::string what;
        std::size_t link;
        int result, kind, subKind;
        std::string url;
    };
    // Slot 4 web, 5 AOL, 6 and 7 AOL-internal, 8 resource, 9 group.
    std::vector<TAOLBookmark> records(10);
    // Kind and address are all that is filled in for the link targets, and they suffice for the
    // results expected below.
    auto address = [&](std::size_t slot, int kind, const std::string& url) {
        records[slot].kind = static_cast<std::uint8_t>(kind);
        records[slot].url = url;
    };
    address(4, 4, "http://w/");
    address(5, 5, "aol://1/");
    address(6, 5, "aol://1391:44-2/");
    address(7, 5, "aol://1722:3/");
    address(8, 6, "res:x");
    records[9].kind = 1;
    // A target that is neither a web nor an AOL address turns the favorite back into a plain
    // entry, kind 2 with sub-kind 0. Link 0 means no link, and 10 is one past the ten records;
    // both return 0 and must leave the record exactly as it was.
    const std::vector<Case> cases = {
        {"web", 4, 3, 3, 4, "http://w/"},
        {"AOL", 5, 3, 3, 5, "aol://1/"},
        {"1391:44-", 6, 3, 3, 10, "aol://1391:44-2/"},
        {"1722:", 7, 3, 3, 10, "aol://1722:3/"},
        {"resource", 8, 2, 2, 0, ""},
        {"group", 9, 2, 2, 0, ""},
        {"no link", 0, 0, 3, 7, ""},
        {"past the list", 10, 0, 3, 7, ""},
    };
    for (const Case& c : cases) {
        TAOLBookmark r;
        // Starting from kind 3 makes the fall to kind 2 visible, and also shows that an unusable
        // link leaves the kind alone.
        r.kind = 3;
        r.subKind = 7; // left as it is when the link is not usable
        r.linkIndex = c.link;
        EXPECT_EQ(ResolveLink(r, records), c.result) << c.what;
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.subKind, c.subKind) << c.what;
        EXPECT_EQ(r.url, c.url) << c.what;
    }
}

TEST(AolClassification, InternalAddresses) {
    // The near misses matter most: "1391:45-" differs in one digit and "1722" lacks its colon. The
    // marks may stand anywhere in the address, as in the second row.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"aol://1391:44-123", true},
        {"aol://x/1722:9", true},
        {"aol://1391:45-1", false},
        {"aol://1722", false},
        {"", false},
    };
    for (const auto& [url, internal] : cases) EXPECT_EQ(IsAolInternalUrl(url), internal) << url;
}

// ---- Selection and group names ----

// Groups "News" (web, AOL and AOL-internal favorites) and "Work" (one web favorite), a favorite with group
// index 0, an entry linked to a resource and named records around them.
AolDatabaseWriter selectionDatabase() {
    // There are 24 slots but the highest one used is 18, which leaves five empty slots at the end
    // for the trimming check. In a chain each favorite is given as entry slot, address slot, name
    // and address.
    AolDatabaseWriter w(24);
    w.mirrorPath(kMirrorPath)
        .chain(3, "News",
               {{4, 5, "Daily", "http://News.Example/Today"},
                {6, 7, "Channel", "aol://4344:1"},
                {8, 9, "Inside", "aol://1391:44-77"}})
        .chain(10, "Work", {{11, 12, "Wiki", "www.wiki.example"}})
        .entry(13, "Loose", {.link = 14})
        .address(14, "https://loose.example/")
        .entry(15, "Resource", {.link = 16, .group = 3})
        .address(16, "res:thing")
        .named(17, 12, "Named")
        .aolh(18, "aolh", 1, "H");
    return w;
}

TEST(AolSelection, FavoritesWithTheirGroups) {
    AolDatabase db;
    AolImage img = selectionDatabase().build();
    AolExtraction x = load(db, img);
    EXPECT_TRUE(x.found);
    EXPECT_TRUE(x.messages.empty());
    // The slot count still covers the empty tail, while the records list ends at the last used
    // slot: 0 to 18 make 19 records. An index below the slot count can therefore lie past the
    // list.
    EXPECT_EQ(db.slotCount(), 24u);
    EXPECT_EQ(db.records().size(), 19u); // empty slots at the end are trimmed
    struct Want {
        std::size_t slot;
        std::string name, url, group;
        int subKind;
    };
    // The favorites come in slot order. Slot 8 is missing because its address leads inside the
    // client, and slot 15 because it links to a resource. Addresses are lower case while names
    // keep their case. A group index of 0 yields the name of record 0, which is NONE.
    const std::vector<Want> want = {
        {4, "Daily", "http://news.example/today", "News", 4},
        {6, "Channel", "aol://4344:1", "News", 5},
        {11, "Wiki", "www.wiki.example", "Work", 4},
        {13, "Loose", "https://loose.example/", "NONE", 4},
    };
    ASSERT_EQ(db.favorites().size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        // The favorites list holds positions in the records list, so reaching a favorite takes two
        // lookups.
        const TAOLBookmark& f = db.records()[db.favorites()[k]];
        EXPECT_EQ(f.slotIndex, want[k].slot);
        EXPECT_EQ(f.name, want[k].name);
        EXPECT_EQ(f.url, want[k].url);
        EXPECT_EQ(f.group, want[k].group);
        EXPECT_EQ(f.subKind, want[k].subKind);
        EXPECT_EQ(f.kind, 3);
    }
    EXPECT_EQ(db.records()[15].kind, 2); // linked to a resource
    // It was resolved like the others, and this sub-kind is what keeps it out of the favorites
    // list.
    EXPECT_EQ(db.records()[8].subKind, 10);
}

TEST(AolSelection, MirrorNamedBySlotTwo) {
    AolDatabaseWriter w = selectionDatabase();
    AolImage main = w.build();
    // The larger table room and the gap shift the mirror's records, so its offsets differ from the
    // main file's for the same slots.
    AolImage mirror = w.build({.tableRoom = 3, .gap = 60});
    MirrorFiles files;
    files.mirror = mirror.bytes;
    AolDatabase db;
    AolExtraction x = db.extract(main.bytes, files.reader());
    EXPECT_TRUE(x.messages.empty());
    EXPECT_EQ(files.asked, std::vector<std::string>{kMirrorPath});
    ASSERT_TRUE(db.mirrorRead());
    EXPECT_EQ(db.files().mirrorTableBase, mirror.tableBase);
    EXPECT_EQ(db.records()[4].mirrorRecordOffset, mirror.recordAt[4]);
    // This guards the test itself: if both offsets were equal, the check above would also pass
    // with the main file's offset copied into the mirror field.
    EXPECT_NE(mirror.recordAt[4], main.recordAt[4]);
}

TEST(AolSelection, CodePageTextsBecomeUtf8) {
    AolDatabaseWriter w(6);
    // The group name is split into two literals because a hex escape takes every hex digit that
    // follows, and the 'a' after \xe7 would become part of it. In the address the escape is
    // followed by a dot, so no split is needed.
    w.chain(3,
            "Fran\xe7"
            "ais",
            {{4, 5, "Caf\xe9", "http://caf\xe9.example/"}});
    AolDatabase db;
    load(db, w.build());
    ASSERT_EQ(db.favorites().size(), 1u);
    const TAOLBookmark& f = db.records()[db.favorites()[0]];
    EXPECT_EQ(f.name, "Caf\xc3\xa9");
    EXPECT_EQ(f.url, "http://caf\xc3\xa9.example/");
    EXPECT_EQ(f.group, "Fran\xc3\xa7"
                       "ais");
}

// ---- Removal ----

// Group 3 with favorites in slots 4, 6, 8 (addresses 5, 7, 9); slot 10 keeps a record after them.
struct ThreeInAGroup {
    // The writer stays a member and builds both files, so they hold the same slots and records and
    // differ in layout alone.
    AolDatabaseWriter writer{12};
    AolImage main, mirror;
    AolDatabase db;
    ThreeInAGroup() {
        writer.mirrorPath(kMirrorPath)
            .chain(3, "G", {{4, 5, "A", "http://a/"}, {6, 7, "B", "http://b/"}, {8, 9, "C", "http://c/"}})
            .named(10, 3, "after");
        main = writer.build();
        mirror = writer.build({.tableRoom = 5, .gap = 24});
        load(db, main, mirror);
    }
    // Removes favorites by position and returns both files as written back.
    std::pair<AolImage, AolImage> removeAndWrite(const std::vector<std::string>& positions) {
        // Positions count favorites, not slots: 0, 1 and 2 mean slots 4, 6 and 8. They do not
        // shift after a removal, so a test can pass several positions that all refer to the list
        // as extracted.
        for (const std::string& p : positions) db.RemoveFavorite(p);
        // The write-back empties the database, so one fixture serves one call of this function.
        AolWriteBack out = db.WriteBackAolFiles();
        EXPECT_EQ(out.refusal, "");
        EXPECT_TRUE(out.main && out.mirror);
        // An ASSERT cannot be used in a function that returns a value, and the EXPECT above does
        // not stop the test. With value_or a missing image falls back to the old bytes instead of
        // dereferencing an empty optional.
        return {withBytes(main, out.main.value_or(main.bytes)), withBytes(mirror, out.mirror.value_or(mirror.bytes))};
    }
};

TEST(AolRemoval, MiddleFavoriteLinksItsNeighbours) {
    ThreeInAGroup g;
    auto [main, mirror] = g.removeAndWrite({"1"});
    for (const AolImage* f : {&main, &mirror}) {
        // Slot 6 is taken out of the chain 4, 6, 8, so its two neighbours must name each other.
        // The group still starts at 4 because its first entry was not the one removed.
        EXPECT_EQ(f->next(4), 8);
        EXPECT_EQ(f->prior(8), 4);
        EXPECT_EQ(f->groupStart(3), 4);
        EXPECT_EQ(f->slotWord(6), 0);
        EXPECT_EQ(f->slotWord(7), 0);
        EXPECT_EQ(f->word(f->tableBase + 4 * 6 + 2), 0); // all four bytes of the slot entry
        EXPECT_EQ(f->slotWord(4), f->recordAt.at(4));
        EXPECT_EQ(f->slotWord(8), f->recordAt.at(8));
    }
    // The entry and its address lie next to each other: one block in each file.
    for (const AolImage* f : {&main, &mirror})
        EXPECT_EQ(f->table(), (AolHeap{{f->recordAt.at(6), f->lengthOf.at(6) + f->lengthOf.at(7)}}));
}

TEST(AolRemoval, FirstFavoriteMovesTheGroupStart) {
    ThreeInAGroup g;
    auto [main, mirror] = g.removeAndWrite({"0"});
    for (const AolImage* f : {&main, &mirror}) {
        // The start index takes over the removed entry's next, 6, and the new first entry gets
        // prior 0, which stands for no neighbour.
        EXPECT_EQ(f->groupStart(3), 6);
        EXPECT_EQ(f->prior(6), 0);
        EXPECT_EQ(f->next(6), 8);
        EXPECT_EQ(f->slotWord(4), 0);
        EXPECT_EQ(f->slotWord(5), 0);
    }
}

TEST(AolRemoval, LastFavoriteEndsTheChainBeforeIt) {
    ThreeInAGroup g;
    auto [main, mirror] = g.removeAndWrite({"2"});
    for (const AolImage* f : {&main, &mirror}) {
        // The removed entry's next was 0, and that 0 is handed to slot 6 as the new end of the
        // chain. The named record in slot 10 has to keep its slot word.
        EXPECT_EQ(f->next(6), 0);
        EXPECT_EQ(f->prior(6), 4);
        EXPECT_EQ(f->groupStart(3), 4);
        EXPECT_EQ(f->slotWord(8), 0);
        EXPECT_EQ(f->slotWord(9), 0);
        EXPECT_EQ(f->slotWord(10), f->recordAt.at(10));
    }
}

TEST(AolRemoval, EveryFavoriteOfTheGroup) {
    ThreeInAGroup g;
    // Middle, first, last makes each step depend on the one before. After slot 6 goes, 4 and 8
    // name each other; removing 4 must then move the start to 8, not to the freed 6; removing 8
    // sets it to 0. This works because the link writers update the records in memory along with
    // the bytes.
    auto [main, mirror] = g.removeAndWrite({"1", "0", "2"});
    for (const AolImage* f : {&main, &mirror}) {
        EXPECT_EQ(f->groupStart(3), 0);
        for (std::size_t slot = 4; slot <= 9; ++slot) EXPECT_EQ(f->slotWord(slot), 0) << slot;
        EXPECT_EQ(f->slotWord(3), f->recordAt.at(3));
    }
    // Records 4 to 9 lie one after the other: one free block in each file.
    for (const AolImage* f : {&main, &mirror})
        EXPECT_EQ(f->table(), (AolHeap{{f->recordAt.at(4), f->end(9) - f->recordAt.at(4)}}));
}

TEST(AolRemoval, OnlyFavoriteClearsTheGroupStart) {
    AolDatabaseWriter w(8);
    // With one entry in the chain both neighbours are 0, so the group's start index is the one
    // link word left to change, and it becomes 0.
    w.mirrorPath(kMirrorPath).chain(3, "G", {{4, 5, "A", "http://a/"}}).named(6, 3, "after");
    AolImage main = w.build(), mirror = w.build({.gap = 10});
    AolDatabase db;
    load(db, main, mirror);
    db.RemoveFavorite("0");
    AolWriteBack out = db.WriteBackAolFiles();
    ASSERT_TRUE(out.main && out.mirror);
    for (const AolImage& f : {withBytes(main, *out.main), withBytes(mirror, *out.mirror)}) {
        EXPECT_EQ(f.groupStart(3), 0);
        EXPECT_EQ(f.slotWord(4), 0);
        EXPECT_EQ(f.slotWord(5), 0);
        EXPECT_EQ(f.slotWord(6), f.recordAt.at(6));
    }
}

TEST(AolRemoval, NothingIsWrittenIntoRecordsWithoutLinkWords) {
    // Slot 0 holds a record but no group: a favorite of group 0 that is alone must not write a start index
    // 4 bytes before that record (the last slot-table entry). A neighbour that is an address record gets
    // no link words either.
    AolDatabaseWriter w(8);
    w.address(0, "slot zero")
        .mirrorPath(kMirrorPath)
        .entry(3, "Alone", {.link = 4})
        .address(4, "http://alone/")
        .entry(5, "Odd", {.link = 6, .next = 7})
        .address(6, "http://odd/")
        .address(7, "http://seven/");
    // The gap moves the mirror's records, so a word computed from the main file's offsets would
    // land on other bytes there and be caught below.
    AolImage main = w.build(), mirror = w.build({.gap = 6});
    AolDatabase db;
    load(db, main, mirror);
    ASSERT_EQ(db.favorites().size(), 2u);
    db.RemoveFavorite("0");
    db.RemoveFavorite("1");
    AolWriteBack out = db.WriteBackAolFiles();
    ASSERT_TRUE(out.main && out.mirror);
    for (const auto& [before, after] : {std::pair{main, *out.main}, std::pair{mirror, *out.mirror}}) {
        AolImage f = withBytes(before, after);
        // The loop starts behind the eight slot entries of 4 bytes each, where the records lie.
        // The freed records are compared too: their contents stay as they were, and removal shows
        // in the slot table and the free-block table.
        EXPECT_EQ(f.slotWord(7), before.recordAt.at(7));
        // Only the slot entries and the table changed.
        for (std::size_t i = before.tableBase + 4 * 8; i < after.size(); ++i) EXPECT_EQ(after[i], before.bytes[i]) << i;
    }
}

TEST(AolRemoval, ASlotEmptyInTheMirrorIsNotWrittenThere) {
    // The mirror lacks the record of B (slot 6): its link words would lie at offset 0 + length - 16, in the
    // header, and its block would start at 0.
    AolDatabaseWriter w(12), mirrorWriter(12);
    w.mirrorPath(kMirrorPath)
        .chain(3, "G", {{4, 5, "A", "http://a/"}, {6, 7, "B", "http://b/"}, {8, 9, "C", "http://c/"}});
    mirrorWriter.mirrorPath(kMirrorPath).chain(3, "G", {{4, 5, "A", "http://a/"}, {8, 9, "C", "http://c/"}});
    AolImage main = w.build(), mirror = mirrorWriter.build();
    // Filling the header with a pattern makes a stray write visible. Bytes 16 and 17 hold P and
    // must stay readable, or the mirror would not be taken at all.
    for (std::size_t i = 0; i < 34; ++i)
        if (i != 16 && i != 17) mirror.bytes[i] = 0x5A;
    AolDatabase db;
    load(db, main, mirror);
    // C goes first, so B is then the last of the chain and its own removal must give slot 4 a next
    // of 0 in the main file. In the mirror slot 6 has no record, neither as a neighbour nor as the
    // favorite to free.
    db.RemoveFavorite("2");
    db.RemoveFavorite("1");
    AolWriteBack out = db.WriteBackAolFiles();
    ASSERT_TRUE(out.main && out.mirror);
    EXPECT_TRUE(std::equal(mirror.bytes.begin(), mirror.bytes.begin() + 34, out.mirror->begin()));
    AolImage f = withBytes(mirror, *out.mirror);
    // One block, made of C's entry and address. B adds nothing here, because a slot without a
    // mirror record has no bytes to give back.
    EXPECT_EQ(f.table(), (AolHeap{{mirror.recordAt[8], mirror.lengthOf[8] + mirror.lengthOf[9]}}));
    EXPECT_EQ(withBytes(main, *out.main).next(4), 0);
}

TEST(AolRemoval, AnAddressSharedWithAnotherEntryStays) {
    AolDatabaseWriter w(7);
    w.chain(3, "G", {{4, 5, "A", "http://shared/"}}).entry(6, "B", {.link = 5, .group = 3});
    AolImage main = w.build();
    AolDatabase db;
    load(db, main);
    ASSERT_EQ(db.favorites().size(), 2u);
    // Slot 6 still links to address 5, so just the entry in slot 4 may be freed. An address goes
    // when the last record naming it is removed.
    db.RemoveFavorite("0");
    AolWriteBack out = db.WriteBackAolFiles();
    ASSERT_TRUE(out.main);
    AolImage f = withBytes(main, *out.main);
    EXPECT_EQ(f.slotWord(4), 0);
    EXPECT_EQ(f.slotWord(5), main.recordAt[5]);
    EXPECT_EQ(f.table(), (AolHeap{{main.recordAt[4], main.lengthOf[4]}}));

    // With both removed the address goes, once: records 4 to 6 make one block.
    load(db, main);
    // The second round uses the same database object again, since extract releases what the last
    // one held. Freeing the shared address twice would put its bytes into the heap twice, and the
    // table would no longer be this single block.
    db.RemoveFavorite("1");
    db.RemoveFavorite("0");
    out = db.WriteBackAolFiles();
    ASSERT_TRUE(out.main);
    f = withBytes(main, *out.main);
    EXPECT_EQ(f.slotWord(5), 0);
    EXPECT_EQ(f.table(), (AolHeap{{main.recordAt[4], main.end(6) - main.recordAt[4]}}));
}

TEST(AolRemoval, PositionsThatNameNoFavoriteChangeNothing) {
    // The list has positions 0 to 2, so "3" is the first one past it. Signs and blanks make a text
    // no position even when a valid digit is in it, and the long number must not wrap round to a
    // valid one. Each text gets a fresh fixture, because the write-back releases the database.
    for (const std::string position : {"", "x", "-1", "3", "1 ", " 1", "+1", "99999999999999999999999"}) {
        ThreeInAGroup g;
        g.db.RemoveFavorite(position);
        AolWriteBack out = g.db.WriteBackAolFiles();
        EXPECT_FALSE(out.main || out.mirror) << position;
        EXPECT_EQ(out.refusal, "") << position;
    }
}

TEST(AolRemoval, TheSameFavoriteTwiceIsRemovedOnce) {
    ThreeInAGroup once, twice;
    once.db.RemoveFavorite("1");
    once.db.RemoveFavorite("0");
    twice.db.RemoveFavorite("1");
    twice.db.RemoveFavorite("0");
    // The third call names a favorite that is already gone. Acting on it again could free its
    // space twice or rewrite link words, so both files are compared byte for byte with those of
    // the run that did not repeat it.
    twice.db.RemoveFavorite("1");
    AolWriteBack a = once.db.WriteBackAolFiles(), b = twice.db.WriteBackAolFiles();
    EXPECT_EQ(a.main, b.main);
    EXPECT_EQ(a.mirror, b.mirror);
}

// ---- The write-back ----

TEST(AolWriteBack, OnlyWhenAFavoriteWasRemoved) {
    // An unsorted table that a write-back would sort and join: still nothing to write.
    AolDatabaseWriter w(8);
    w.mirrorPath(kMirrorPath).chain(3, "G", {{4, 5, "A", "http://a/"}});
    // Sorted and joined, these blocks would become the single entry (200, 110). The difference
    // alone must not cause a write: without a removal no image is returned.
    AolImage main = w.build({.freeBlocks = {{300, 10}, {200, 100}}});
    AolDatabase db;
    load(db, main, main);
    EXPECT_TRUE(db.loaded());
    AolWriteBack out = db.WriteBackAolFiles();
    EXPECT_FALSE(out.main || out.mirror);
    EXPECT_EQ(out.refusal, "");
    // Releasing does not depend on whether there was something to write.
    EXPECT_FALSE(db.loaded());
}

TEST(AolWriteBack, ReleasesEverything) {
    ThreeInAGroup g;
    g.db.RemoveFavorite("0");
    (void)g.db.WriteBackAolFiles();
    EXPECT_FALSE(g.db.loaded());
    EXPECT_TRUE(g.db.records().empty());
    EXPECT_TRUE(g.db.favorites().empty());
    // After the release the list is empty, so position 1, valid a moment ago, names nothing, and a
    // second write-back has nothing to return.
    g.db.RemoveFavorite("1");
    AolWriteBack again = g.db.WriteBackAolFiles();
    EXPECT_FALSE(again.main || again.mirror);
}

TEST(AolWriteBack, WithoutAMirrorOnlyTheMainFile) {
    struct Case {
        std::string what;
        std::optional<AolBytes> mirror;
    };
    AolDatabaseWriter w(8);
    w.mirrorPath(kMirrorPath).chain(3, "G", {{4, 5, "A", "http://a/"}});
    AolImage main = w.build();
    // P is the word at offset 16 and needs bytes 16 and 17, so 17 bytes are one too few. All three
    // rows count as no mirror: there is no message, and removal works on the main file alone.
    const std::vector<Case> cases = {
        {"missing", std::nullopt},
        {"empty", AolBytes{}},
        {"shorter than its P", AolBytes(17, 0)},
    };
    for (const Case& c : cases) {
        MirrorFiles files;
        files.mirror = c.mirror;
        AolDatabase db;
        AolExtraction x = db.extract(main.bytes, files.reader());
        EXPECT_TRUE(x.messages.empty()) << c.what;
        EXPECT_FALSE(db.mirrorRead()) << c.what;
        ASSERT_EQ(db.favorites().size(), 1u) << c.what;
        db.RemoveFavorite("0");
        AolWriteBack out = db.WriteBackAolFiles();
        EXPECT_TRUE(out.main) << c.what;
        EXPECT_FALSE(out.mirror) << c.what;
    }
}

TEST(AolWriteBack, MirrorPathOutsideTheBytesIsSilent) {
    AolDatabaseWriter w(6);
    w.chain(3, "G", {{4, 5, "A", "http://a/"}});
    AolImage main = w.build();
    // T + 8 is the entry of slot 2, whose record names the mirror. As its path cannot be read, the
    // reader must not be asked at all, and the favorites are still extracted.
    aol_test::putWord(main.bytes, main.tableBase + 8, 0xFFF0); // slot 2's record lies past the end
    MirrorFiles files;
    AolDatabase db;
    AolExtraction x = db.extract(main.bytes, files.reader());
    EXPECT_TRUE(x.messages.empty());
    EXPECT_TRUE(files.asked.empty());
    EXPECT_EQ(db.favorites().size(), 1u);
}

TEST(AolWriteBack, RefusedWhenTheTableWouldGrowIntoTheIndexBlock) {
    struct Case {
        std::string what;
        std::size_t mainRoom, mirrorRoom;
        bool refused;
    };
    // Two separate blocks need two table entries, so room for one is too little. If either file is
    // full, neither image is returned, because writing one alone would leave the two files
    // disagreeing.
    const std::vector<Case> cases = {
        {"main full", 1, 4, true},
        {"mirror full", 4, 1, true},
        {"room in both", 2, 2, false},
    };
    for (const Case& c : cases) {
        // Favorites 4 and 8 are not neighbours: each file gains two blocks.
        AolDatabaseWriter w(12);
        w.mirrorPath(kMirrorPath)
            .chain(3, "G", {{4, 5, "A", "http://a/"}, {6, 7, "B", "http://b/"}, {8, 9, "C", "http://c/"}});
        AolImage main = w.build({.tableRoom = c.mainRoom});
        AolImage mirror = w.build({.tableRoom = c.mirrorRoom});
        AolDatabase db;
        load(db, main, mirror);
        // Positions 0 and 2 free slots 4, 5 and 8, 9. The records of slots 6 and 7 stay between
        // them and keep the two blocks from joining.
        db.RemoveFavorite("0");
        db.RemoveFavorite("2");
        AolWriteBack out = db.WriteBackAolFiles();
        EXPECT_EQ(out.refusal.empty(), !c.refused) << c.what;
        EXPECT_EQ(!out.main, c.refused) << c.what;
        EXPECT_EQ(!out.mirror, c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(out.refusal, kAolTableFullRefusal);
        }
        EXPECT_FALSE(db.loaded());
    }
}

TEST(AolWriteBack, TheTableNeverGrowsOverARecordBeforeTheIndexBlock) {
    // Room for five entries before P, but the record of slot 10 lies in it from 44 on.
    AolDatabaseWriter w(12);
    w.chain(3, "G", {{4, 5, "A", "http://a/"}, {6, 7, "B", "http://b/"}, {8, 9, "C", "http://c/"}})
        .named(10, 3, "after");
    AolImage main = w.build({.tableRoom = 5});
    // The table starts at 36 and takes 8 bytes per entry, so 44 is where a table of one entry ends
    // and the second entry would begin.
    const std::size_t from = main.recordAt.at(10), length = main.lengthOf.at(10), moved = 44;
    // This holds the built layout to what the test needs: the moved record must end exactly at the
    // index block and not run into it.
    ASSERT_EQ(moved + length, main.indexBlock);
    std::copy_n(main.bytes.begin() + static_cast<std::ptrdiff_t>(from), length,
                main.bytes.begin() + static_cast<std::ptrdiff_t>(moved));
    // From here on slot 10 names the copy. The old bytes stay where they were, but no slot points
    // to them any more.
    aol_test::putWord(main.bytes, main.tableBase + 4 * 10, moved);
    const AolBytes record(main.bytes.begin() + moved, main.bytes.begin() + static_cast<std::ptrdiff_t>(moved + length));

    struct Case {
        std::string what;
        std::vector<std::string> positions;
        bool fits;
    };
    for (const Case& c : {Case{"one block: the table ends at 44", {"0"}, true},
                          Case{"two blocks: it would run into the record", {"0", "2"}, false}}) {
        AolDatabase db;
        load(db, main);
        // A record before the index block is allowed as long as it is clear of the table as read,
        // which is empty here. The conflict arises when the table grows, so the write-back has to
        // catch it, not the check of the layout.
        EXPECT_EQ(db.removalFault(), "") << c.what;
        for (const std::string& p : c.positions) db.RemoveFavorite(p);
        AolWriteBack out = db.WriteBackAolFiles();
        EXPECT_EQ(out.refusal, c.fits ? "" : kAolTableFullRefusal) << c.what;
        ASSERT_EQ(out.main.has_value(), c.fits) << c.what;
        if (c.fits) {
            EXPECT_TRUE(
                std::equal(record.begin(), record.end(), out.main->begin() + static_cast<std::ptrdiff_t>(moved)))
                << c.what;
        }
    }
}

TEST(AolWriteBack, AFileWithAnEmptyTableGainsOneEntryPerSeparateBlock) {
    ThreeInAGroup g;
    // If the tables were not empty at first, the two entries expected below could not be put down
    // to the removals alone.
    ASSERT_EQ(g.main.tableCount(), 0);
    auto [main, mirror] = g.removeAndWrite({"0", "2"});
    for (const AolImage* f : {&main, &mirror})
        EXPECT_EQ(f->table(), (AolHeap{{f->recordAt.at(4), f->lengthOf.at(4) + f->lengthOf.at(5)},
                                       {f->recordAt.at(8), f->lengthOf.at(8) + f->lengthOf.at(9)}}));
}

TEST(AolWriteBack, HeapsReadFromBothTables) {
    AolDatabaseWriter w(6);
    w.mirrorPath(kMirrorPath).chain(3, "G", {{4, 5, "A", "http://a/"}});
    // The first and third blocks touch (100 + 20 = 120) though they are not next to each other in
    // the table, so they join to (100, 50) when the heap is read, before any removal. In the
    // mirror 60 + 40 = 100 gives (60, 42).
    AolImage main = w.build({.freeBlocks = {{100, 20}, {300, 4}, {120, 30}}});
    AolImage mirror = w.build({.freeBlocks = {{60, 40}, {100, 2}}});
    AolDatabase db;
    EXPECT_TRUE(load(db, main, mirror).messages.empty());
    EXPECT_EQ(db.favoritesHeap(), (AolHeap{{100, 50}, {300, 4}}));
    EXPECT_EQ(db.mirrorHeap(), (AolHeap{{60, 42}}));
}

TEST(AolWriteBack, ExistingFreeBlocksJoinTheFreedRecords) {
    // A free block just before the removed entry and one just after its address record.
    AolDatabaseWriter w(8);
    w.named(3, 3, "pad").chain(4, "G", {{5, 6, "A", "http://a/"}}).named(7, 3, "after");
    // A first build tells where the records lie, so the free blocks of the second can be placed on
    // them. The offsets expected later come from this one too, so the test relies on the free
    // blocks not moving any record.
    AolImage probe = w.build();
    std::size_t from = probe.recordAt[3], to = probe.end(7);
    AolImage main = w.build({.freeBlocks = {{probe.recordAt[7], probe.lengthOf[7]}, {from, probe.lengthOf[3]}}});
    AolDatabase db;
    load(db, main);
    db.RemoveFavorite("0");
    AolWriteBack out = db.WriteBackAolFiles();
    ASSERT_TRUE(out.main);
    AolImage f = withBytes(main, *out.main);
    // The block of slot 7 joins the freed records 5 and 6 into one that reaches to the end of slot
    // 7. The block of slot 3 stays separate, because the group record of slot 4 lies between it
    // and the removed entry.
    EXPECT_EQ(f.table(), (AolHeap{{from, probe.lengthOf[3]}, {probe.recordAt[5], to - probe.recordAt[5]}}));
}

// ---- Heaps ----

TEST(AolHeapTest, AddJoinsWithOneNeighbour) {
    // Each step works on the heap left by the one before: 120 is the end of (100, 20), so the
    // sizes add up to 50; 60 + 40 = 100 puts the next block in front; (10, 5) ends at 15, touches
    // nothing and is appended.
    AolHeap heap = {{100, 20}};
    AddToHeap(heap, 120, 30);
    EXPECT_EQ(heap, (AolHeap{{100, 50}}));
    AddToHeap(heap, 60, 40);
    EXPECT_EQ(heap, (AolHeap{{60, 90}}));
    AddToHeap(heap, 10, 5);
    EXPECT_EQ(heap, (AolHeap{{60, 90}, {10, 5}}));
    // The new block spans 15 to 60 and touches both entries. It joins (60, 90) to make (15, 135),
    // and (10, 5) stays on its own although it now touches that; sortedAndJoined is what closes
    // such pairs.
    AddToHeap(heap, 15, 45); // touches both: joins the first one found only
    EXPECT_EQ(heap, (AolHeap{{15, 135}, {10, 5}}));
}

TEST(AolHeapTest, WriteSortsAndJoins) {
    struct Case {
        std::string what;
        AolHeap heap, table;
    };
    // In the chain row, joining has to go on with the grown block: 100 to 120, 140 and then 150.
    // In the row of equal offsets (100, 20) ends at 120, yet (100, 10) stands between it and (120,
    // 5) after sorting. Joining compares neighbours in the list, so all three remain.
    const std::vector<Case> cases = {
        {"joined", {{300, 5}, {120, 30}, {100, 20}}, {{100, 50}, {300, 5}}},
        {"chain", {{140, 10}, {100, 20}, {120, 20}}, {{100, 50}}},
        {"equal offsets, later first", {{100, 10}, {100, 20}, {120, 5}}, {{100, 20}, {100, 10}, {120, 5}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortedAndJoined(c.heap), c.table) << c.what;
        // The fill of 0xAA makes a byte written by mistake visible, both in the two spare bytes
        // behind each word and after the last entry.
        AolBytes bytes(120, 0xAA);
        ASSERT_TRUE(WriteHeap(bytes, c.heap, 100)) << c.what;
        AolImage img;
        img.bytes = bytes;
        EXPECT_EQ(img.table(), c.table) << c.what;
        // The bytes between the words are left as they were, and so is everything after the table.
        for (std::size_t j = 0; j < c.table.size(); ++j) {
            EXPECT_EQ(img.word(38 + 8 * j), 0xAAAA);
            EXPECT_EQ(img.word(42 + 8 * j), 0xAAAA);
        }
        for (std::size_t i = 36 + 8 * c.table.size(); i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0xAA) << c.what;
    }
}

TEST(AolHeapTest, WriteRefusesWhatDoesNotFit) {
    struct Case {
        std::string what;
        AolHeap heap;
        std::size_t bytes, indexBlock;
        bool fits;
    };
    // Two entries end at 36 + 16 = 52, just at the limit, while three end at 60, one past 59. With
    // 49 bytes the second size word, at 48 and 49, is cut in half. The count word needs 36 bytes
    // in all. In the last row the two blocks touch and join to a size of 65536, which no word can
    // hold.
    const std::vector<Case> cases = {
        {"up to P", {{500, 1}, {600, 1}}, 60, 52, true},
        {"into P", {{500, 1}, {600, 1}, {700, 1}}, 80, 59, false},
        {"past the bytes", {{500, 1}, {600, 1}}, 49, 52, false},
        {"count only", {}, 36, 36, true},
        {"count past the bytes", {}, 35, 36, false},
        {"size above a word", {{500, 0xFFFF}, {0xFFFF + 500, 1}}, 60, 60, false},
    };
    for (const Case& c : cases) {
        AolBytes bytes(c.bytes, 0xAA), before = bytes;
        EXPECT_EQ(WriteHeap(bytes, c.heap, c.indexBlock), c.fits) << c.what;
        if (!c.fits) {
            // A refusal has to be decided before the first word is stored, or the count and some
            // entries would already have changed.
            EXPECT_EQ(bytes, before) << c.what;
        }
    }
}

// ---- Damaged files ----

TEST(AolDamagedFiles, MessagesOfTheFailingSteps) {
    AolDatabaseWriter w(8);
    w.mirrorPath(kMirrorPath).chain(3, "G", {{4, 5, "A", "http://a/"}});
    AolImage good = w.build();
    // Both helpers start from a copy of the good image, so each row below carries exactly one kind
    // of damage.
    auto cut = [&](std::size_t n) {
        return AolBytes(good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    };
    auto withWord = [&](std::size_t at, std::size_t value) {
        AolBytes b = good.bytes;
        aol_test::putWord(b, at, value);
        return b;
    };
    struct Case {
        std::string what;
        AolBytes bytes;
        std::vector<std::string> messages;
        bool found;
        std::size_t favorites;
    };
    // A failing step does not stop all the others. Ten bytes hold neither P nor the table count,
    // so two messages come; with P past the end the count is still readable and one comes. A bad
    // table count still leaves the records and the favorite. In the last row group 7 is one of the
    // eight slots but past the trimmed list of six records, so the group name fails while the
    // favorite is still offered.
    const std::vector<Case> cases = {
        {"shorter than the header", cut(10), {kAddresses, kFavoritesHeap}, false, 0},
        {"P only", cut(18), {kAddresses, kFavoritesHeap}, false, 0},
        {"P past the end", withWord(16, 0xFFF0), {kAddresses}, false, 0},
        {"table count past the end", withWord(34, 3000), {kFavoritesHeap}, true, 1},
        {"slot table past the end", cut(good.tableBase + 4 * 5), {kRecords}, false, 0},
        {"record past the end", cut(good.recordAt[5] + 4), {kRecords}, true, 0},
        {"group index past the list", withWord(good.end(4) - 8, 7), {kGroups}, true, 1},
    };
    for (const Case& c : cases) {
        MirrorFiles files;
        AolDatabase db;
        AolExtraction x = db.extract(c.bytes, files.reader());
        EXPECT_EQ(x.messages, c.messages) << c.what;
        EXPECT_EQ(x.found, c.found) << c.what;
        EXPECT_EQ(db.favorites().size(), c.favorites) << c.what;
        EXPECT_EQ(x.warning, "") << c.what;
        // Removing and writing back stays inside the bytes; the images keep the length read.
        for (std::size_t k = 0; k < db.favorites().size(); ++k) db.RemoveFavorite(std::to_string(k));
        AolWriteBack out = db.WriteBackAolFiles();
        // Whether an image comes back differs between the rows, so its length is checked when
        // there is one.
        if (out.main) {
            EXPECT_EQ(out.main->size(), c.bytes.size()) << c.what;
        }
    }
}

TEST(AolDamagedFiles, AnEmptyFileIsAWarning) {
    AolDatabase db;
    // The null reader is an empty std::function, and calling it would throw. The test therefore
    // also shows that an empty main file ends the extraction before a mirror is asked for.
    AolExtraction x = db.extract({}, nullptr);
    // The text is written out here instead of using the constant, so a changed wording is noticed.
    EXPECT_EQ(x.warning, "Unable to open the AOL bookmarks file.");
    EXPECT_TRUE(x.messages.empty());
    EXPECT_FALSE(x.found);
    EXPECT_FALSE(db.loaded());
}

TEST(AolDamagedFiles, AMirrorCutInsideItsSlotTableStopsTheRecords) {
    // The mirror's table claims 8 slots, but its bytes end after 4 of them.
    AolDatabaseWriter w(8), shortMirror(4);
    w.mirrorPath(kMirrorPath).chain(3, "G", {{4, 5, "A", "http://a/"}});
    shortMirror.mirrorPath(kMirrorPath);
    AolImage main = w.build(), mirror = shortMirror.build();
    // T + 4 is slot 1's word, the end of the slot table. Set to T + 32 it claims eight slots,
    // while the resize below leaves the bytes of four.
    aol_test::putWord(mirror.bytes, mirror.tableBase + 4, mirror.tableBase + 4 * 8);
    mirror.bytes.resize(mirror.tableBase + 4 * 4);
    AolDatabase db;
    AolExtraction x = load(db, main, mirror);
    EXPECT_EQ(x.messages, std::vector<std::string>{kRecords});
    // Slots 0 to 3 were read in both files. Slot 4 is the first whose mirror word lies outside,
    // and the records read before it are kept.
    EXPECT_EQ(db.records().size(), 4u);
}

TEST(AolDamagedFiles, SlotsPastTheMirrorsOwnTableAreNotTheMirrors) {
    // The mirror holds slots 0 to 3 only; what follows its table is its records, not slot entries.
    AolDatabaseWriter w(10), shortMirror(4);
    w.mirrorPath(kMirrorPath).chain(3, "G", {{4, 5, "A", "http://a/"}, {6, 7, "B", "http://b/"}});
    shortMirror.mirrorPath(kMirrorPath).group(3, "G", 4);
    AolImage main = w.build(), mirror = shortMirror.build();
    AolDatabase db;
    AolExtraction x = load(db, main, mirror);
    EXPECT_TRUE(x.messages.empty());
    ASSERT_TRUE(db.mirrorRead());
    ASSERT_EQ(db.favorites().size(), 2u);
    // Offset 0 means that the mirror has no record for the slot. Without the limit of its own slot
    // count, bytes of its records would be taken for offsets and later written to.
    for (std::size_t slot = 4; slot < 8; ++slot) EXPECT_EQ(db.records()[slot].mirrorRecordOffset, 0u) << slot;
    db.RemoveFavorite("1");
    AolWriteBack out = db.WriteBackAolFiles();
    EXPECT_EQ(out.refusal, "");
    EXPECT_FALSE(out.mirror); // nothing of it changed: its path record after the table is intact
    ASSERT_TRUE(out.main);
    AolImage f = withBytes(main, *out.main);
    EXPECT_EQ(f.slotWord(6), 0);
    EXPECT_EQ(f.next(4), 0);
}

// Entry A (slot 3) and "Mixed Case" (6) in group 0, A's address (4), an address in no favorite (5) just before
// "Mixed Case", Mixed Case's address (7), and a named record (8).
struct BesideAnAddress {
    AolDatabaseWriter writer{10};
    AolImage main, mirror;
    BesideAnAddress() {
        // Both entries are in group 0, which has no group record, so they are tied to each other
        // by their next and prior words alone. The unused address in slot 5 lies directly before
        // entry 6, where words written in front of that record would land.
        writer.mirrorPath(kMirrorPath)
            .entry(3, "A", {.link = 4, .next = 6})
            .address(4, "http://a.example/")
            .address(5, "http://paper.example/today")
            .entry(6, "Mixed Case", {.link = 7, .prior = 3})
            .address(7, "http://mixed.example/")
            .named(8, 3, "after");
        main = writer.build();
        mirror = writer.build({.tableRoom = 5, .gap = 8});
    }
    static void setLength(AolImage& img, std::size_t slot, std::size_t length) {
        // The word at R + 4 holds the length without 8 bytes, so a total length of 8 is stored as
        // 0.
        aol_test::putWord(img.bytes, img.recordAt.at(slot) + 4, length - 8);
    }
    static void setSlot(AolImage& img, std::size_t slot, std::size_t offset) {
        aol_test::putWord(img.bytes, img.tableBase + 4 * slot, offset);
    }
};

TEST(AolDamagedFiles, RecordsThatOverlapOrWhoseLengthsDisagreeRefuseRemoval) {
    struct Case {
        std::string what;
        std::function<void(AolImage& main, AolImage& mirror)> damage;
    };
    // With length 45 the first link word, at end - 20, would start at R + 25, one byte before the
    // name's place at R + 26. The table case rounds down and adds one entry, so that the
    // free-block table ends past the start of slot 3's record. The last three rows damage the
    // mirror alone, and that must block the main file as well.
    const std::vector<Case> cases = {
        {"an entry of length 0 after an address", [](AolImage& m, AolImage&) { BesideAnAddress::setLength(m, 6, 8); }},
        {"an entry too short for its link words", [](AolImage& m, AolImage&) { BesideAnAddress::setLength(m, 6, 45); }},
        {"an entry reaching into the next record",
         [](AolImage& m, AolImage&) { BesideAnAddress::setLength(m, 3, m.lengthOf.at(3) + 8); }},
        {"a record past the end of the file", [](AolImage& m, AolImage&) { BesideAnAddress::setLength(m, 8, 0xFFF0); }},
        {"two slots naming one record",
         [](AolImage& m, AolImage&) { BesideAnAddress::setSlot(m, 8, m.recordAt.at(5)); }},
        {"a record inside the slot table",
         [](AolImage& m, AolImage&) { BesideAnAddress::setSlot(m, 8, m.tableBase + 8); }},
        {"a record inside the free-block table",
         [](AolImage& m, AolImage&) { aol_test::putWord(m.bytes, 34, (m.recordAt.at(3) - 36) / 8 + 1); }},
        {"a mirror record longer than the main one",
         [](AolImage&, AolImage& r) { BesideAnAddress::setLength(r, 6, r.lengthOf.at(6) + 4); }},
        {"a mirror entry of length 0", [](AolImage&, AolImage& r) { BesideAnAddress::setLength(r, 3, 8); }},
        {"two mirror slots naming one record",
         [](AolImage&, AolImage& r) { BesideAnAddress::setSlot(r, 5, r.recordAt.at(7)); }},
    };
    for (const Case& c : cases) {
        BesideAnAddress f;
        c.damage(f.main, f.mirror);
        AolDatabase db;
        load(db, f.main, f.mirror);
        EXPECT_EQ(db.removalFault(), kAolDamagedRefusal) << c.what;
        // Refusing removal does not hide anything: the favorites of a damaged file are still
        // offered for reading.
        ASSERT_FALSE(db.favorites().empty()) << c.what;
        for (std::size_t k = 0; k < db.favorites().size(); ++k) db.RemoveFavorite(std::to_string(k));
        // The bytes in memory must be unchanged already at this point, before the write-back gives
        // the reason.
        EXPECT_EQ(db.files().main, f.main.bytes) << c.what;
        AolWriteBack out = db.WriteBackAolFiles();
        EXPECT_EQ(out.refusal, kAolDamagedRefusal) << c.what;
        EXPECT_FALSE(out.main) << c.what;
        EXPECT_FALSE(out.mirror) << c.what;
    }

    // Undamaged, both favorites go and the address between them stays as it was.
    BesideAnAddress f;
    AolDatabase db;
    load(db, f.main, f.mirror);
    EXPECT_EQ(db.removalFault(), "");
    // The order matters for the comparison below. Removing slot 6 first sets slot 3's next to 0,
    // so slot 3's removal no longer writes to 6. The other way round, the prior word of slot 6
    // would change inside the range compared.
    db.RemoveFavorite("1");
    db.RemoveFavorite("0");
    AolWriteBack out = db.WriteBackAolFiles();
    ASSERT_TRUE(out.main && out.mirror);
    for (const auto& [before, after] : {std::pair{f.main, *out.main}, std::pair{f.mirror, *out.mirror}}) {
        // The range runs from the address in slot 5 to the end of slot 8, so it also covers the
        // freed records 6 and 7, whose contents stay in place.
        const std::size_t r = before.recordAt.at(5);
        EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(r),
                               after.begin() + static_cast<std::ptrdiff_t>(before.end(8)),
                               before.bytes.begin() + static_cast<std::ptrdiff_t>(r)));
        EXPECT_EQ(withBytes(before, after).slotWord(5), r);
    }
}

TEST(AolRemoval, LinkWordsAreNeverWrittenBeforeTheirRecord) {
    // A record whose length is too small for its link words: end - 16 and end - 12 would lie in the record
    // before it.
    BesideAnAddress f;
    AolFiles files{f.main.bytes, f.main.indexBlock, f.main.tableBase};
    TAOLBookmark x;
    // The record is set up by hand, because a layout with such a length is refused before
    // RemoveFavorite reaches the link writers. This checks that they hold the limit on their own.
    x.hasLinks = true;
    x.slotIndex = 6;
    x.recordOffset = f.main.recordAt.at(6);
    x.nextIndex = 9;
    x.priorIndex = 3;
    // With length 8, end - 16 is R - 8, inside the record before; with 20 it is R + 4, the
    // record's own length word. With 45 that word would lie inside the record, but the link words
    // as a whole still reach one byte into the fixed part, so nothing is written.
    for (std::size_t length : {8u, 20u, 45u}) {
        x.recordLength = length;
        SetPriorBlockIdx(files, x, 0x0909);
        SetNextBlockIdx(files, x, 0x0909);
        SetGroupSOTIndex(files, x, 0x0909);
        EXPECT_EQ(files.main, f.main.bytes) << length;
        // The copies in memory must stay as well, or later steps would follow links that the file
        // does not hold.
        EXPECT_EQ(x.priorIndex, 3u) << length;
        EXPECT_EQ(x.nextIndex, 9u) << length;
    }
}

TEST(AolDamagedFiles, AMirrorTableRunningPastTheEnd) {
    AolDatabaseWriter w(8);
    w.mirrorPath(kMirrorPath).chain(3, "G", {{4, 5, "A", "http://a/"}});
    AolImage main = w.build(), mirror = w.build();
    // A table of 5000 entries would need 40036 bytes. Just the mirror's heap fails; the records
    // and the favorite are still read.
    aol_test::putWord(mirror.bytes, 34, 5000);
    AolDatabase db;
    AolExtraction x = load(db, main, mirror);
    EXPECT_EQ(x.messages, std::vector<std::string>{kMirrorHeap});
    EXPECT_EQ(db.favorites().size(), 1u);
}

} // namespace
} // namespace ql
