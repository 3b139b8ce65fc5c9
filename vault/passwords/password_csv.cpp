/*
 * Reads browsers' password CSV files into rows and writes rows back as CSV. Reading goes through
 * CsvReader, which yields one record per call; the first record is the header and fixes which
 * column holds what, and the later ones become rows. An error found on the way discards the rows
 * gathered so far. Writing quotes and doubles in the way the reader undoes.
 */
#include "password_csv.h"

#include <array>
#include <optional>

namespace ql {
namespace {

using Record = std::vector<std::string>;

// Splits the text into records of fields. Returns the 1-based line of an unclosed quote on failure.
class CsvReader {
public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    // False at the end of the text; throws nothing, reports an unclosed quote through unclosedAt().
    bool next(Record& record) {
        record.clear();
        // A line break at the very end of the text therefore gives no extra record.
        if (pos_ >= text_.size()) return false;
        startLine_ = line_;
        std::string field;
        for (;;) {
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
                for (;;) {
                    if (pos_ >= text_.size()) {
                        unclosed_ = startLine_;
                        return false;
                    }
                    const char c = text_[pos_++];
                    if (c == '"') {
                        // A doubled quote stands for one and the field goes on: "a""b" reads as
                        // a"b. Any other quote closes the quoted part.
                        if (pos_ < text_.size() && text_[pos_] == '"') {
                            field += '"';
                            ++pos_;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n') ++line_;
                    field += c;
                }
            }
            // Unquoted text, or what follows a closing quote up to the separator (kept as it stands,
            // as spreadsheet programs do).
            while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' && text_[pos_] != '\r')
                field += text_[pos_++];
            record.push_back(std::move(field));
            field.clear();
            if (pos_ >= text_.size()) return true;
            const char separator = text_[pos_++];
            // After a comma another field always follows, even at the end of the text: "a," gives
            // two fields, the second empty.
            if (separator == ',') continue;
            // CR LF is taken as one line end, so it neither counts twice nor leaves a blank
            // record.
            if (separator == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
            ++line_;
            return true;
        }
    }

    [[nodiscard]] std::optional<int> unclosedAt() const { return unclosed_; }
    [[nodiscard]] int lineOfRecord() const { return startLine_; }

private:
    // pos_ is the next byte to read and line_ the line it is on; startLine_ keeps the line on
    // which the current record began, for messages.
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1, startLine_ = 1;
    std::optional<int> unclosed_;
};

// An empty line reads as one empty field, not as no fields.
bool isBlank(const Record& r) { return r.size() == 1 && r[0].empty(); }

// Changes only A to Z, so the result does not depend on the locale and other UTF-8 bytes stay as
// they are.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

const char* const kNotPasswordFile = "This is not a password file exported by Chrome, Edge or Firefox: its first line "
                                     "does not name the columns url, username and password.";

// A field needs quotes when it holds the separator, a quote or a line break, or starts or ends with a
// blank (which some readers trim).
bool needsQuotes(std::string_view field) {
    if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
    // The empty test comes first because front and back need at least one character.
    return !field.empty() && (field.front() == ' ' || field.back() == ' ');
}

void appendField(std::string& out, std::string_view field) {
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // Quotes inside are doubled: a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::variant<std::vector<PasswordRow>, PasswordFileError> readPasswordCsv(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // A zero byte points to something other than UTF-8 text, such as UTF-16, where each ASCII
    // letter carries one.
    if (bytes.find('\0') != std::string_view::npos) return PasswordFileError{kNotPasswordFile};

    CsvReader reader(bytes);
    Record header;
    if (!reader.next(header)) return PasswordFileError{kNotPasswordFile};

    // The columns by name; -1 where the file has none.
    enum Column { Name, Url, UserName, Password };
    constexpr std::array<std::string_view, 4> names{"name", "url", "username", "password"};
    std::array<int, 4> at{-1, -1, -1, -1};
    // The first column of a name wins, in any letter case. Firefox's header gives url 0, username
    // 1 and password 2, and leaves name at -1.
    for (std::size_t i = 0; i < header.size(); ++i)
        for (std::size_t c = 0; c < names.size(); ++c)
            if (at[c] < 0 && lowerAscii(header[i]) == names[c]) at[c] = static_cast<int>(i);
    if (at[Url] < 0 || at[UserName] < 0 || at[Password] < 0) return PasswordFileError{kNotPasswordFile};

    std::vector<PasswordRow> rows;
    Record record;
    while (reader.next(record)) {
        if (isBlank(record)) continue;
        // Too many fields usually mean an unquoted comma, which would shift values into the wrong
        // columns. Fewer fields are accepted and the absent ones read as empty.
        if (record.size() > header.size())
            return PasswordFileError{"Line " + std::to_string(reader.lineOfRecord()) + " of the password file has " +
                                     std::to_string(record.size()) + " fields, but its first line names only " +
                                     std::to_string(header.size()) + ". Nothing was imported."};
        auto field = [&](Column c) {
            const int i = at[c];
            return i >= 0 && static_cast<std::size_t>(i) < record.size() ? record[static_cast<std::size_t>(i)]
                                                                         : std::string();
        };
        // The order must match the order of the members in PasswordRow, as all four are strings
        // and a swap would still compile.
        PasswordRow row{field(Name), field(Url), field(UserName), field(Password)};
        if (!row.url.empty()) rows.push_back(std::move(row));
    }
    // next returns false both at the end of the text and at an unclosed quote, so only this check
    // after the loop tells a complete file from a broken one.
    if (auto line = reader.unclosedAt())
        return PasswordFileError{"The quoted field that begins on line " + std::to_string(*line) +
                                 " of the password file is never closed. Nothing was imported."};
    return rows;
}

std::string writePasswordCsv(const std::vector<PasswordRow>& rows) {
    std::string out = "name,url,username,password,note\r\n";
    for (const PasswordRow& row : rows) {
        // Each of the four fields is followed by a comma, so the last comma opens an empty fifth
        // field and the record has as many fields as the header.
        for (std::string_view field : {std::string_view(row.name), std::string_view(row.url),
                                       std::string_view(row.userName), std::string_view(row.password)}) {
            appendField(out, field);
            out += ',';
        }
        out += "\r\n"; // the note stays empty
    }
    return out;
}

} // namespace ql
