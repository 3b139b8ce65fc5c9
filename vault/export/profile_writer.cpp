/*
 * Sets one key in the text of an INI file and builds new favorites with the same routine. The text
 * is cut into lines, one pass finds the bounds of the section, and a second pass inside them
 * replaces the key's line or finds the place for a new one. Only strings passed in and returned
 * are involved, with no file access. A new favorite is one or two such settings, starting from an
 * empty text.
 */
#include "profile_writer.h"

#include "concat.h"
#include "netscape_writer.h"
#include "shortcut_address.h"
#include <platform/text.h>
#include <platform/utf7.h>

#include <optional>
#include <vector>

namespace ql {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmedBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// "[name]" (anything after the bracket ignored); nullopt for other lines.
std::optional<std::string_view> sectionName(std::string_view line) {
    std::string_view t = trimmedBlanks(line);
    if (!t.starts_with('[')) return std::nullopt;
    std::size_t end = t.find(']');
    if (end == std::string_view::npos) return std::nullopt;
    // For "[ A ]x" the bracket closes at 4, so the 3 characters from 1 are taken and trimmed to
    // "A"; "[]" gives an empty name, not nullopt.
    return trimmedBlanks(t.substr(1, end - 1));
}

// The name before "=" of a key line; nullopt for lines without "=".
std::optional<std::string_view> keyName(std::string_view line) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return trimmedBlanks(line.substr(0, eq));
}

std::string withoutControls(std::string_view text) {
    std::string out;
    // The cast keeps bytes from 0x80 up: where char is signed they are negative and would count as
    // controls.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

} // namespace

std::string setProfileString(std::string_view fileText, std::string_view sectionText, std::string_view keyText,
                             std::string_view valueText) {
    const std::string section = withoutControls(sectionText), key = withoutControls(keyText),
                      kept = withoutControls(valueText);
    std::string_view value = kept;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view mark;
    if (fileText.starts_with(kByteOrderMark)) {
        mark = kByteOrderMark;
        // With the mark left on, a header on the first line would not begin with "[" and its
        // section would be missed.
        fileText.remove_prefix(mark.size());
    }
    while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);

    std::vector<std::string> lines;
    for (std::string_view line : splitLines(fileText)) lines.emplace_back(line);

    // The first section of that name: its header and the line after its last non-blank line.
    std::optional<std::size_t> header;
    std::size_t end = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionName(lines[i]);
        if (!name) continue;
        if (header) {
            // The next header of whatever name ends the section, so a second section of the same
            // name is not searched.
            end = i;
            break;
        }
        if (equalIgnoringCase(*name, section)) header = i;
    }
    if (!header) {
        lines.push_back(concat({"[", section, "]"}));
        lines.push_back(concat({key, "=", value}));
    } else {
        std::size_t insertAt = *header + 1;
        bool replaced = false;
        for (std::size_t i = *header + 1; i < end && !replaced; ++i) {
            // Blank lines do not move the place: in "[S]", "A=1", "", "[T]" it stays 2, and the
            // new key goes above the blank line.
            if (!trimmedBlanks(lines[i]).empty()) insertAt = i + 1;
            if (auto name = keyName(lines[i]); name && equalIgnoringCase(*name, key)) {
                lines[i] = concat({*name, "=", value});
                replaced = true;
            }
        }
        if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), concat({key, "=", value}));
    }

    std::string out(mark);
    for (const std::string& line : lines) (out += line) += "\r\n";
    return out;
}

std::string internetShortcutText(std::string_view address) {
    const std::string url = shortcutAddress(address);
    if (const std::optional<std::string> ansi = utf8ToSystemCodePageExactly(url))
        return setProfileString("", "InternetShortcut", "URL", *ansi);
    // The inner call makes the plain section; the outer one finds no "InternetShortcut.W" there
    // and adds it below.
    return setProfileString(setProfileString("", "InternetShortcut", "URL", asciiAddress(url)), "InternetShortcut.W",
                            "URL", encodeUtf7(url));
}

} // namespace ql
