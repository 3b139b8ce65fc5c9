// The messages between the browser extension, its native messaging host (qlconnect.exe) and the vault.
// Each is a JSON object with a "type"; the host passes the extension's messages on to the vault in the
// same form, after checking them, and the vault checks them again (any program of the user may open
// its pipe).
//
// Extension to host (and host to vault):
//   {"type":"hello","browser":"Chromium"}                 once the port is open: the browser's name
//   {"type":"add","id":"7","url":"https://…","title":"…"}  the toolbar button or the shortcut
//   {"type":"tab","request":3,"url":"https://…","title":"…"} the answer to "getTab" (no "url": no page)
// Vault to host (and host to extension):
//   {"type":"getTab","request":3}                          the capture hot key asks for the active tab
//   {"type":"result","id":"7","ok":true,"message":"…"}     the answer to an "add"
// Host to extension only:
//   {"type":"status","vault":false}                        whether a vault is connected
//
// Nothing else goes to a browser: no bookmark, no user name, no password.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ql {

struct WebPage {
    std::string address, title;
};

struct ExtensionMessage {
    enum class Kind { Hello, Add, Tab };
    Kind kind = Kind::Add;
    std::string browser;         // Hello
    std::string id;              // Add: the extension's number for its request, echoed in the result
    long request = 0;            // Tab: the vault's number for its question
    std::optional<WebPage> page; // Add always; Tab when the browser shows a web page
};

// A message that is refused, with the text that tells the user why.
struct Refusal {
    std::string message;
    std::string id; // the request's id when it could be read, so the answer finds its request
};

// The refusal of a message over the limit (its length as the frame declared it).
[[nodiscard]] Refusal oversizedRefusal(std::size_t length);

// Reads one message of the extension (or of a host, on the vault's side): its JSON, its type and fields,
// and the page's address, which must be a web address (http or https).
[[nodiscard]] std::variant<ExtensionMessage, Refusal> readExtensionMessage(std::string_view json);

// An address that a page may be added with: http:// or https:// (any letter case) and a host. Everything
// else (javascript:, file:, data:, a browser's own pages) is refused.
[[nodiscard]] bool isPageAddress(std::string_view address);

// The message that the extension's request is answered with.
[[nodiscard]] std::string resultMessage(const std::string& id, bool ok, const std::string& text);
[[nodiscard]] std::string getTabMessage(long request);
[[nodiscard]] std::string statusMessage(bool vaultConnected);
// The form in which a host passes a checked message on.
[[nodiscard]] std::string forwardedMessage(const ExtensionMessage& m);

// What the extension is told when no vault is running.
inline constexpr const char* kNoVaultMessage =
    "Quillory is not running. Start Quillory and enter your password, then add the page again.";

} // namespace ql
