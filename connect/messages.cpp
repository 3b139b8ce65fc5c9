/*
 * Turns the extension's JSON into checked messages and builds the JSON that is sent out. Reading
 * copies only known fields into a struct and forwarding writes from that struct, so unknown fields
 * go no further. Bad input comes back as a Refusal rather than an exception.
 */
#include "messages.h"

#include <nlohmann/json.hpp>

namespace ql {

using Json = nlohmann::json;

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// A field's text, or empty when it is missing or not a string.
std::string text(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Control characters (line breaks and tabs included) become blanks: a title is one line in the list.
std::string oneLine(std::string s, std::size_t limit) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    // The limit counts bytes. With limit 40 and a two-byte "é" at bytes 39 and 40, s[40] is a
    // continuation byte, so the cut moves back to 39 and drops the whole letter. s[limit] is in
    // range because the text is longer than the limit.
    if (s.size() > limit) {
        // Cut before a character's first byte, never inside a UTF-8 sequence.
        while (limit > 0 && (static_cast<unsigned char>(s[limit]) & 0xC0) == 0x80) --limit;
        s.resize(limit);
    }
    return s;
}

// The scheme of an address as a message names it: "javascript:", or the first characters.
std::string schemeOf(std::string_view address) {
    const std::size_t colon = address.find(':');
    // In "javascript:alert(1)" the colon is at 10, so "javascript:" is returned. A colon at the
    // start or beyond 20 names no scheme, and the first 40 bytes serve instead.
    if (colon != std::string_view::npos && colon > 0 && colon <= 20) return std::string(address.substr(0, colon + 1));
    return std::string(address.substr(0, 40));
}

} // namespace

bool isPageAddress(std::string_view address) {
    std::size_t hostAt = 0;
    if (startsWithIgnoringCase(address, "http://"))
        hostAt = 7;
    else if (startsWithIgnoringCase(address, "https://"))
        hostAt = 8;
    else
        return false;
    if (hostAt >= address.size()) return false;
    const char first = address[hostAt];
    if (first == '/' || first == '?' || first == '#' || first == '\\') return false;
    // Blanks and control characters refuse the address instead of being replaced as in a title.
    // The unsigned cast matters: with signed char, bytes from 0x80 up would be negative and count
    // as control characters.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return true;
}

Refusal oversizedRefusal(std::size_t length) {
    return {"Quillory refused a message of " + std::to_string(length) +
                " bytes from the browser: it takes at most 1 MB (1,048,576 bytes).",
            {}};
}

std::variant<ExtensionMessage, Refusal> readExtensionMessage(std::string_view json) {
    Json m = Json::parse(json, nullptr, false);
    if (m.is_discarded()) return Refusal{"Quillory refused a message from the browser: it is not JSON.", {}};
    if (!m.is_object()) return Refusal{"Quillory refused a message from the browser: it is not a JSON object.", {}};
    // A missing type reads as empty and ends in the refusal for unknown types.
    const std::string type = text(m, "type");
    ExtensionMessage out;
    if (type == "hello") {
        out.kind = ExtensionMessage::Kind::Hello;
        out.browser = oneLine(text(m, "browser"), 40);
        if (out.browser.empty()) out.browser = "Browser";
        return out;
    }
    if (type == "add") {
        out.kind = ExtensionMessage::Kind::Add;
        // Read before the address is checked, so that the refusals below can carry it.
        out.id = oneLine(text(m, "id"), 40);
    } else if (type == "tab") {
        out.kind = ExtensionMessage::Kind::Tab;
        const auto request = m.find("request");
        if (request == m.end() || !request->is_number_integer())
            return Refusal{"Quillory refused a message from the browser: its answer names no request.", {}};
        out.request = request->get<long>();
        // Only an absent url means no page; one that is empty or not a string is refused below.
        if (!m.contains("url")) return out; // no web page in front
    } else {
        return Refusal{"Quillory refused a message from the browser: it does not know the type \"" + oneLine(type, 40) +
                           "\".",
                       {}};
    }
    const std::string address = text(m, "url");
    if (address.empty()) return Refusal{"Quillory refused a page from the browser: it has no address.", out.id};
    if (!isPageAddress(address))
        return Refusal{"Quillory refused the page " + oneLine(schemeOf(address), 40) +
                           "... from the browser: only web addresses (http:// and https://) can be added.",
                       out.id};
    // The title may be shortened but the address never is, since a cut address would lead
    // elsewhere.
    std::string title = oneLine(text(m, "title"), 1000);
    if (title.empty()) title = address;
    out.page = WebPage{address, title};
    return out;
}

std::string resultMessage(const std::string& id, bool ok, const std::string& message) {
    // Without the replace handler, dump() throws on invalid UTF-8, which schemeOf() can cause by
    // cutting an address at 40 bytes inside a character.
    return Json{{"type", "result"}, {"id", id}, {"ok", ok}, {"message", message}}.dump(-1, ' ', false,
                                                                                       Json::error_handler_t::replace);
}

std::string getTabMessage(long request) { return Json{{"type", "getTab"}, {"request", request}}.dump(); }

std::string statusMessage(bool vaultConnected) { return Json{{"type", "status"}, {"vault", vaultConnected}}.dump(); }

std::string forwardedMessage(const ExtensionMessage& m) {
    Json out;
    switch (m.kind) {
    // A braced list whose items are all pairs starting with a string becomes a JSON object, not an
    // array.
    case ExtensionMessage::Kind::Hello: out = {{"type", "hello"}, {"browser", m.browser}}; break;
    case ExtensionMessage::Kind::Add: out = {{"type", "add"}, {"id", m.id}}; break;
    case ExtensionMessage::Kind::Tab: out = {{"type", "tab"}, {"request", m.request}}; break;
    }
    // A tab answer without a page leaves out url altogether, which readExtensionMessage() accepts
    // as no page; an empty url would be refused.
    if (m.page) {
        out["url"] = m.page->address;
        out["title"] = m.page->title;
    }
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace ql
