// Writes places.sqlite files for the tests and the benchmark, with SQLite itself: the tables and
// columns of Firefox's schema that the reader looks at, and a few that it does not, the roots as
// Firefox makes them, and folders, bookmarks, separators, tags and saved searches on request.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace ql::places_test {

// The bytes of a file named in UTF-8 (also on Windows, where a narrow name would be taken in the code page).
inline std::string fileBytes(const std::string& path) {
    // The bytes go through a u8string because a path built from char8_t is read as UTF-8 on any
    // system. Binary mode keeps line ends in the database untranslated.
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    // A file that cannot be opened gives an empty string, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owns one SQLite connection from construction to close() or destruction, hence no copying. The
// constructor replaces the old file and makes tables and roots; after that each method inserts its
// rows at once and returns the new id where others need it. An SQL failure is thrown as
// std::runtime_error with the statement in its text.
class PlacesWriter {
public:
    // These ids hold because the constructor inserts the roots first, in this order, into an empty
    // table, where SQLite numbers rows from 1. A change to the order of the roots has to be made
    // here too.
    static constexpr std::int64_t kRoot = 1, kMenu = 2, kToolbar = 3, kTags = 4, kUnfiled = 5, kMobile = 6;

    struct Options {
        bool wal = false;     // WAL mode, checkpoints only when asked
        bool withGuid = true; // moz_bookmarks.guid
        int userVersion = 74; // the schema version Firefox keeps in PRAGMA user_version
    };

    // The order matters. Leftover -wal and -shm files go before opening, so they cannot be taken
    // for the new database's. The page size is set before any table exists and before WAL mode,
    // since SQLite does not change it in that mode. The roots need the finished tables.
    PlacesWriter(const std::string& path, Options o) : path_(path) {
        std::remove(path.c_str());
        std::remove((path + "-wal").c_str());
        std::remove((path + "-shm").c_str());
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot make " + path);
        run("PRAGMA page_size = 32768");
        if (o.wal) run("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
        run("PRAGMA user_version = " + std::to_string(o.userVersion));
        run("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR,"
            " visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL,"
            " last_visit_date INTEGER, guid TEXT, url_hash INTEGER DEFAULT 0 NOT NULL)");
        run(std::string("CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,"
                        " parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT,"
                        " dateAdded INTEGER, lastModified INTEGER") +
            (o.withGuid ? ", guid TEXT" : "") + ", syncStatus INTEGER NOT NULL DEFAULT 0)");
        run("CREATE INDEX moz_bookmarks_itemindex ON moz_bookmarks (fk, type)");
        run("CREATE INDEX moz_bookmarks_parentindex ON moz_bookmarks (parent, position)");
        run("CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER,"
            " visit_date INTEGER, visit_type INTEGER, session INTEGER)");
        const char* roots[][3] = {{"0", "", "root________"},        {"1", "menu", "menu________"},
                                  {"1", "toolbar", "toolbar_____"}, {"1", "tags", "tags________"},
                                  {"1", "unfiled", "unfiled_____"}, {"1", "mobile", "mobile______"}};
        for (const auto& r : roots) folder(std::stoll(r[0]), r[1], o.withGuid ? r[2] : "");
    }
    // After close() the pointer is null, so the connection is not closed twice.
    ~PlacesWriter() {
        if (db_) sqlite3_close(db_);
    }
    PlacesWriter(const PlacesWriter&) = delete;
    PlacesWriter& operator=(const PlacesWriter&) = delete;

    // Runs one or more statements separated by semicolons, without parameters. The message belongs
    // to SQLite, so it is copied and then released with sqlite3_free before the throw.
    void run(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string what = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(what + " in " + sql);
        }
    }
    // Groups the inserts up to commit() into one transaction; outside of it each insert is
    // committed by itself, which is much slower for many rows.
    void begin() { run("BEGIN"); }
    void commit() { run("COMMIT"); }

    // Adds a new row on each call, also for a url already present, so two bookmarks of one url
    // refer to different places.
    std::int64_t place(const std::string& url, const std::string& title = "") {
        exec("INSERT INTO moz_places (url, title, guid) VALUES (?1, ?2, ?3)", url, title, "p" + std::to_string(++n_));
        return sqlite3_last_insert_rowid(db_);
    }
    // Type 2 marks a folder and fk 0 says that it has no place. A guid is made up only when none
    // is given.
    std::int64_t folder(std::int64_t parent, const std::string& title, const std::string& guid = "") {
        return item(2, 0, parent, title, guid.empty() ? "f" + std::to_string(++n_) : guid);
    }
    std::int64_t bookmark(std::int64_t parent, const std::string& url, const std::string& title) {
        return item(1, place(url), parent, title, "b" + std::to_string(++n_));
    }
    void separator(std::int64_t parent) { item(3, 0, parent, "", "s" + std::to_string(++n_)); }
    // A tag as Firefox keeps it: a folder under the tags root holding a bookmark of the tagged place.
    void tag(const std::string& name, const std::string& url) {
        const std::int64_t t = folder(kTags, name);
        item(1, place(url), t, "", "t" + std::to_string(++n_));
    }
    // Only adds visit rows, with dates that rise by one from a fixed start, so repeated runs write
    // the same values. The place's own visit_count stays unchanged.
    void visits(std::int64_t place, int count) {
        for (int i = 0; i < count; ++i)
            run("INSERT INTO moz_historyvisits (place_id, visit_date, visit_type) VALUES (" + std::to_string(place) +
                ", " + std::to_string(1700000000000000LL + i) + ", 1)");
    }
    // The bytes of the database file and of its WAL as they are now, while the connection is open.
    [[nodiscard]] std::string bytes() const { return fileBytes(path_); }
    // Empty when there is no WAL file. In WAL mode, rows not yet checkpointed are found here and
    // not in bytes(), so a reader needs both.
    [[nodiscard]] std::string walBytes() const { return fileBytes(path_ + "-wal"); }
    // Closing the last connection makes SQLite checkpoint the WAL and delete it, so walBytes() has
    // to be read before. No rows can be added afterwards.
    void close() {
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    std::int64_t item(int type, std::int64_t fk, std::int64_t parent, const std::string& title,
                      const std::string& guid) {
        // A parent not seen before starts at 0, so its children get the positions 0, 1, 2 in the
        // order of insertion.
        const std::string position = std::to_string(positions_[parent]++);
        // Preparing this query fails when the table has no guid column, which tells the two
        // schemas apart without keeping the options. LIMIT 0 means no row is read.
        const bool hasGuid =
            sqlite3_exec(db_, "SELECT guid FROM moz_bookmarks LIMIT 0", nullptr, nullptr, nullptr) == SQLITE_OK;
        exec(std::string("INSERT INTO moz_bookmarks (type, fk, parent, position, title") + (hasGuid ? ", guid" : "") +
                 ") VALUES (" + std::to_string(type) + ", " + (fk ? std::to_string(fk) : "NULL") + ", " +
                 std::to_string(parent) + ", " + position + ", ?1" + (hasGuid ? ", ?2" : "") + ")",
             title, guid, "");
        return sqlite3_last_insert_rowid(db_);
    }
    // Runs one statement with up to three text parameters. Callers pass three values in any case,
    // and only as many are bound as the statement has, so a table without guid simply ignores the
    // second.
    void exec(const std::string& sql, const std::string& a, const std::string& b, const std::string& c) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
        const int params = sqlite3_bind_parameter_count(s);
        const std::string* values[] = {&a, &b, &c};
        for (int i = 0; i < params && i < 3; ++i)
            sqlite3_bind_text(s, i + 1, values[i]->c_str(), static_cast<int>(values[i]->size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s);
        // Finalized before the check, so that a failing statement is not left open, which would
        // keep sqlite3_close from closing the connection. An insert that worked ends in
        // SQLITE_DONE.
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    // Shared by all kinds of rows, so generated guids differ in their number as well as their
    // letter.
    std::int64_t n_ = 0;
    // The next free position for each parent id.
    std::unordered_map<std::int64_t, std::int64_t> positions_;
};

} // namespace ql::places_test
