/*
 * Carries messages between the extension and the vault. Raw bytes go into the frame reader, and
 * each frame it yields is checked, then refused towards the extension or rebuilt for the vault.
 * The connection flag and the kept hello decide what is sent at once and what waits. There is no
 * lock here, so callers on different threads must take turns.
 */
#include "host_session.h"

#include <nlohmann/json.hpp>

namespace ql {

void HostSession::extensionBytes(std::string_view bytes) {
    // One read may finish several frames or none, so the loop takes out every finished frame.
    reader_.feed(bytes);
    while (std::optional<FrameReader::Frame> frame = reader_.next()) handle(*frame);
}

void HostSession::handle(const FrameReader::Frame& frame) {
    if (frame.oversized) {
        const Refusal r = oversizedRefusal(frame.length);
        toExtension_(resultMessage(r.id, false, r.message));
        return;
    }
    auto read = readExtensionMessage(frame.payload);
    if (const Refusal* r = std::get_if<Refusal>(&read)) {
        toExtension_(resultMessage(r->id, false, r->message));
        return;
    }
    const ExtensionMessage& m = std::get<ExtensionMessage>(read);
    const std::string forwarded = forwardedMessage(m);
    if (m.kind == ExtensionMessage::Kind::Hello) {
        // Kept even while no vault is connected; a later hello replaces it.
        hello_ = forwarded;
        if (vault_) toVault_(hello_);
        toExtension_(statusMessage(vault_));
        return;
    }
    if (!vault_) {
        // Only an add has a request waiting, so only it is told that the vault is absent.
        if (m.kind == ExtensionMessage::Kind::Add) toExtension_(resultMessage(m.id, false, kNoVaultMessage));
        return; // an answer to a vault that has gone goes nowhere
    }
    toVault_(forwarded);
}

void HostSession::vaultConnected() {
    vault_ = true;
    // Still empty if the extension has not yet said hello; handle() then sends it on arrival,
    // because vault_ is already true.
    if (!hello_.empty()) toVault_(hello_);
    toExtension_(statusMessage(true));
}

void HostSession::vaultGone() {
    // A repeated call sends no second status.
    if (!vault_) return;
    vault_ = false;
    toExtension_(statusMessage(false));
}

void HostSession::vaultMessage(const std::string& json) {
    const nlohmann::json m = nlohmann::json::parse(json, nullptr, false);
    // Text that does not parse gives a discarded value, which is no object either, so it is
    // dropped here without an exception.
    if (!m.is_object()) return;
    const auto type = m.find("type");
    if (type == m.end() || !type->is_string()) return;
    // Only these two kinds reach the browser, rebuilt from their fields: nothing else of the vault's.
    if (*type == "getTab" && m.contains("request") && m["request"].is_number_integer()) {
        toExtension_(getTabMessage(m["request"].get<long>()));
    } else if (*type == "result" && m.contains("ok") && m["ok"].is_boolean()) {
        const auto text = [&m](const char* name) {
            return m.contains(name) && m[name].is_string() ? m[name].get<std::string>() : std::string();
        };
        toExtension_(resultMessage(text("id"), m["ok"].get<bool>(), text("message")));
    }
}

} // namespace ql
