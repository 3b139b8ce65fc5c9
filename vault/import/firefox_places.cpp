#include "firefox_places.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

namespace ql {

namespace {

struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
};

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The sections of a profile file in their order, as Firefox writes them (UTF-8, "key=value" lines).
std::vector<IniSection> iniSections(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<IniSection> sections;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
        } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos && !sections.empty()) {
            sections.back().keys.emplace_back(trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)));
        }
    }
    return sections;
}

std::string valueOf(const IniSection& s, std::string_view key) {
    for (const auto& [k, v] : s.keys)
        if (sameAscii(k, key)) return v;
    return {};
}

std::string backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

// The install sections' default profile (a Path as profiles.ini writes it), or empty.
std::string installDefault(const std::vector<IniSection>& sections, bool prefixed) {
    for (const IniSection& s : sections) {
        const bool install = prefixed ? s.name.size() > 7 && sameAscii(s.name.substr(0, 7), "Install")
                                      : !s.name.empty() && !sameAscii(s.name, "General");
        if (!install) continue;
        if (std::string d = valueOf(s, "Default"); !d.empty()) return d;
    }
    return {};
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return Stmt(s);
}

std::string_view columnView(sqlite3_stmt* s, int column) {
    const unsigned char* t = sqlite3_column_text(s, column);
    return t ? std::string_view(reinterpret_cast<const char*>(t),
                                static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
             : std::string_view();
}

std::string columnText(sqlite3_stmt* s, int column) { return std::string(columnView(s, column)); }

// How many bookmarks to make room for: the highest row id of moz_bookmarks (folders, separators and
// tags included, so a little more than is read), read from the end of its tree at once; capped, so that
// a damaged or odd id costs no more than a vector's growth.
std::size_t bookmarkRowsHint(sqlite3* db) {
    Stmt s = prepare(db, "SELECT max(id) FROM moz_bookmarks");
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return 0;
    const sqlite3_int64 top = sqlite3_column_int64(s.get(), 0);
    return top > 0 ? static_cast<std::size_t>(std::min<sqlite3_int64>(top, 100000)) : 0;
}

// Opens the copy read-only and runs SQLite's quick check over the bookmarks' tree (moz_bookmarks): empty
// when it is sound, else what is wrong. The places (the history, most of a real database) are checked
// only where the query reads them: SQLite reports a damaged page it meets there.
std::string openChecked(const std::string& path, Db& db) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) return raw ? sqlite3_errmsg(raw) : "it cannot be opened";
    // A cache that holds the pages read by the check for the query after it (up to 64 MiB, taken as needed).
    sqlite3_exec(db.get(), "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    std::vector<std::string> tables;
    {
        Stmt list = prepare(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'moz_bookmarks'");
        if (!list) return sqlite3_errmsg(db.get());
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(list.get())) == SQLITE_ROW) tables.push_back(columnText(list.get(), 0));
        if (step != SQLITE_DONE) return sqlite3_errmsg(db.get());
    }
    for (const std::string& table : tables) {
        Stmt check = prepare(db.get(), ("PRAGMA quick_check(" + table + ")").c_str());
        if (!check) return sqlite3_errmsg(db.get());
        if (sqlite3_step(check.get()) != SQLITE_ROW) return sqlite3_errmsg(db.get());
        if (std::string result = columnText(check.get(), 0); result != "ok") return result;
    }
    return {};
}

// What the query needs of the schema; empty when it is there, else the first table or column missing.
std::string missingSchema(sqlite3* db) {
    struct Need {
        const char* table;
        std::vector<const char*> columns;
    };
    const std::array<Need, 2> needs = {{{"moz_bookmarks", {"id", "type", "fk", "parent", "position", "title", "guid"}},
                                        {"moz_places", {"id", "url"}}}};
    for (const Need& n : needs) {
        Stmt info = prepare(db, ("PRAGMA table_info(" + std::string(n.table) + ")").c_str());
        std::vector<std::string> have;
        while (info && sqlite3_step(info.get()) == SQLITE_ROW) have.push_back(columnText(info.get(), 1));
        if (have.empty()) return "the table " + std::string(n.table);
        for (const char* c : n.columns)
            if (std::none_of(have.begin(), have.end(), [&](const std::string& h) { return sameAscii(h, c); }))
                return "the column " + std::string(n.table) + "." + c;
    }
    return {};
}

} // namespace

std::vector<BrowserProfile> parseFirefoxProfiles(std::string_view profilesIni, std::string_view installsIni,
                                                 const std::string& firefoxFolder) {
    const std::vector<IniSection> sections = iniSections(profilesIni);
    std::string wanted = installDefault(sections, true);
    if (wanted.empty()) wanted = installDefault(iniSections(installsIni), false);
    std::vector<BrowserProfile> profiles;
    std::vector<bool> markedDefault;
    for (const IniSection& s : sections) {
        if (s.name.size() < 8 || !sameAscii(s.name.substr(0, 7), "Profile")) continue;
        const std::string path = valueOf(s, "Path");
        if (path.empty()) continue;
        BrowserProfile p;
        p.browser = "Firefox";
        p.name = valueOf(s, "Name");
        std::string folder;
        if (valueOf(s, "IsRelative") != "0") {
            folder = firefoxFolder;
            folder += '\\';
        }
        folder += path;
        p.folder = backslashed(std::move(folder));
        if (p.name.empty()) p.name = p.folder.substr(p.folder.find_last_of('\\') + 1);
        p.isDefault = !wanted.empty() && sameAscii(backslashed(wanted), backslashed(path));
        markedDefault.push_back(valueOf(s, "Default") == "1");
        profiles.push_back(std::move(p));
    }
    if (std::none_of(profiles.begin(), profiles.end(), [](const BrowserProfile& p) { return p.isDefault; })) {
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            if (markedDefault[i]) {
                profiles[i].isDefault = true;
                break;
            }
        }
    }
    std::stable_partition(profiles.begin(), profiles.end(), [](const BrowserProfile& p) { return p.isDefault; });
    return profiles;
}

std::vector<BrowserProfile> findFirefoxProfiles(Folders& folders, SystemFolders& system) {
    const std::string roaming = system.roamingAppDataFolder();
    if (roaming.empty()) return {};
    const std::string firefox = roaming + "\\Mozilla\\Firefox";
    const std::optional<std::string> profiles = folders.readFile(firefox + "\\profiles.ini");
    if (!profiles) return {};
    const std::string installs = folders.readFile(firefox + "\\installs.ini").value_or("");
    std::vector<BrowserProfile> found = parseFirefoxProfiles(*profiles, installs, firefox);
    std::erase_if(found, [&](const BrowserProfile& p) { return !folders.exists(p.folder); });
    return found;
}

const char* firefoxBookmarksQuery() {
    return "WITH roots AS (SELECT id FROM moz_bookmarks WHERE guid = 'root________' OR parent = 0),"
           " tags AS (SELECT id FROM moz_bookmarks WHERE guid = 'tags________')"
           " SELECT p.url, b.title,"
           " CASE WHEN f.id IN (SELECT id FROM roots) OR f.parent IN (SELECT id FROM roots) THEN NULL ELSE f.title END"
           " FROM moz_bookmarks b JOIN moz_places p ON p.id = b.fk LEFT JOIN moz_bookmarks f ON f.id = b.parent"
           " WHERE b.type = 1 AND substr(p.url, 1, 6) <> 'place:'"
           " AND b.parent NOT IN (SELECT id FROM tags) AND (f.parent IS NULL OR f.parent NOT IN (SELECT id FROM tags))"
           " ORDER BY b.parent, b.position";
}

BrowserReading readFirefoxProfile(Folders& folders, ScratchFolders& scratch, const BrowserProfile& profile) {
    BrowserReading reading;
    const std::string places = profile.folder + "\\places.sqlite";
    const std::string where = profile.browser + " (" + profile.name + "): \"" + places + "\"";
    const auto fail = [&](const std::string& why) {
        reading.messages.push_back("The bookmarks of " + where + " could not be read: " + why + ".");
        return reading;
    };
    if (!folders.exists(places)) return reading;
    ScratchFolder copy(scratch);
    if (!copy.made()) return fail("no temporary folder could be made for its copy");

    std::string problem;
    // The database and its WAL are copied one after the other, and Firefox may write in between: a copy
    // that fails the check, or whose pages turn out damaged while the query reads them, is made once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        reading.candidates.clear();
        const std::string name = "places-" + std::to_string(attempt) + ".sqlite";
        const std::optional<std::string> bytes = folders.readFile(places);
        if (!bytes) return fail("the file cannot be read");
        const std::optional<std::string> wal = folders.readFile(places + "-wal");
        // Without its WAL the copy would lack Firefox's newest changes.
        if (!wal && folders.exists(places + "-wal"))
            return fail("its newest changes (places.sqlite-wal) cannot be read");
        if (!copy.write(name, *bytes) || (wal && !copy.write(name + "-wal", *wal)))
            return fail("its copy could not be written");
        Db db; // closed before the next copy and before the scratch folder goes
        problem = openChecked(copy.pathOf(name), db);
        if (!problem.empty()) continue;
        if (const std::string missing = missingSchema(db.get()); !missing.empty())
            return fail("it is not a bookmark database that can be read here: " + missing + " is missing");
        Stmt query = prepare(db.get(), firefoxBookmarksQuery());
        if (!query) {
            problem = sqlite3_errmsg(db.get());
            continue;
        }
        reading.candidates.reserve(bookmarkRowsHint(db.get()));
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
            const std::string_view address = columnView(query.get(), 0);
            if (address.empty()) continue;
            // Made in place, each text copied once from SQLite's row.
            ImportCandidate& c = reading.candidates.emplace_back();
            c.id = reading.candidates.size() - 1;
            c.address = address;
            c.description = columnView(query.get(), 1);
            c.group = columnView(query.get(), 2);
            c.source = {profile.browser, profile.name};
        }
        if (rc == SQLITE_DONE) return reading;
        problem = sqlite3_errmsg(db.get());
    }
    reading.candidates.clear();
    return fail("the database is damaged (" + problem + ")");
}

} // namespace ql
