// The password files that browsers export and import, as CSV (RFC 4180: fields between commas, a field
// in double quotes may hold commas, line breaks and doubled quotes; lines end in CRLF or LF).
//
// Chrome and Edge write   name,url,username,password,note
// Firefox writes          "url","username","password","httpRealm","formActionOrigin","guid","timeCreated",
//                         "timeLastUsed","timePasswordChanged"
// The reader finds its columns by the header's names, so either form (and Edge's without "note") reads;
// the writer writes Chrome's form, which all three import.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ql {

struct PasswordRow {
    std::string name; // the site's name (Chrome, Edge); empty in Firefox's files
    std::string url, userName, password;
    friend bool operator==(const PasswordRow&, const PasswordRow&) = default;
};

struct PasswordFileError {
    std::string message; // for the user, naming the line where it helps
};

// The rows of a password file, in file order; rows without an address are left out. A file that is
// not such a CSV file (no header naming url, username and password; an unclosed quote; a line with
// more fields than the header) is refused whole, so that nothing half read is imported.
[[nodiscard]] std::variant<std::vector<PasswordRow>, PasswordFileError> readPasswordCsv(std::string_view bytes);

// Chrome's form, UTF-8 without a byte-order mark, CRLF line ends, fields quoted where they must be.
[[nodiscard]] std::string writePasswordCsv(const std::vector<PasswordRow>& rows);

} // namespace ql
