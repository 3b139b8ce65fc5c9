// The native messaging host's rules, apart from its threads: the framed messages of the extension
// come in on standard input, checked ones go on to the vault, the vault's answers go back.
// The browser keeps one port open while it runs, so one host runs per browser; the host connects to
// the vault's pipe whenever a vault is running and says the browser's name on every connection.
#pragma once

#include "messages.h"

#include <platform/frames.h>

#include <functional>
#include <string>
#include <string_view>

namespace ql {

class HostSession {
public:
    using Send = std::function<void(const std::string&)>; // one message, unframed
    HostSession(Send toExtension, Send toVault) : toExtension_(std::move(toExtension)), toVault_(std::move(toVault)) {}

    // Bytes of standard input as they arrive.
    void extensionBytes(std::string_view bytes);
    void vaultConnected();
    void vaultGone();
    // A message of the vault: questions and answers for the extension pass; anything else is dropped.
    void vaultMessage(const std::string& json);

    [[nodiscard]] bool hasVault() const { return vault_; }
    // Whether a message was cut off when standard input ended.
    [[nodiscard]] bool midMessage() const { return reader_.midMessage(); }

private:
    void handle(const FrameReader::Frame& frame);

    Send toExtension_, toVault_;
    FrameReader reader_;
    bool vault_ = false;
    std::string hello_; // the browser's hello, said again on every connection
};

} // namespace ql
