// Texts that the vault puts on the clipboard hold secrets (a password, or bookmark blocks with their
// passwords). The guard empties the clipboard after a while, and at the lock and at the end of the
// program, but only while the clipboard still holds what the vault put there: a text that another
// program (or the user) put there since is never touched. "Still holds" is told by the clipboard's
// sequence number, which every change of the clipboard, by any program, moves on.
#pragma once

#include <platform/services.h>
#include <platform/timers.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ql {

class ClipboardGuard {
public:
    ClipboardGuard(Clipboard& clipboard, Timers& timers) : clipboard_(clipboard), timers_(timers) {}
    ~ClipboardGuard() { stopTimer(); }
    ClipboardGuard(const ClipboardGuard&) = delete;
    ClipboardGuard& operator=(const ClipboardGuard&) = delete;

    // Puts text on the clipboard (kept out of its history and the cloud clipboard) and empties it
    // again after clearAfterMs, unless something else was put there first. 0 leaves it until the lock
    // or the end. False when the clipboard could not be had; nothing changes then.
    [[nodiscard]] bool put(const std::string& text, unsigned clearAfterMs);
    // The lock and the end: empties the clipboard now if it still holds the vault's text. When another
    // program holds the clipboard open just then, the timer tries again a second later.
    void clearNow();
    // Whether the clipboard is known to hold the vault's text still.
    [[nodiscard]] bool holdsOwnText();
    // How long a failed clear waits before it tries again.
    static constexpr unsigned kRetryMs = 1000;

private:
    void startTimer(unsigned ms);
    void stopTimer();

    Clipboard& clipboard_;
    Timers& timers_;
    std::optional<std::uint32_t> own_; // the sequence number just after the vault's text went there
    std::optional<TimerId> timer_;
};

} // namespace ql
