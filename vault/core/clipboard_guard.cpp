/*
 * Holds at most one running timer and the sequence number of the vault's own text: put() sets
 * them, and clearNow(), called directly or by the timer, acts on them.
 */
#include "clipboard_guard.h"

namespace ql {

bool ClipboardGuard::put(const std::string& text, unsigned clearAfterMs) {
    // A failed put returns before it touches own_ or the timer, so an earlier text is still
    // cleared on time.
    if (!clipboard_.setText(text)) return false;
    own_ = clipboard_.sequenceNumber();
    stopTimer();
    if (clearAfterMs > 0) startTimer(clearAfterMs);
    return true;
}

bool ClipboardGuard::holdsOwnText() {
    if (own_ && clipboard_.sequenceNumber() != *own_) own_.reset();
    return own_.has_value();
}

void ClipboardGuard::clearNow() {
    stopTimer();
    if (!holdsOwnText()) return;
    if (!clipboard_.clear()) {
        startTimer(kRetryMs); // another program has the clipboard open for a moment
        return;
    }
    own_.reset();
}

void ClipboardGuard::startTimer(unsigned ms) {
    timer_ = timers_.start(ms, [this] { clearNow(); });
}

void ClipboardGuard::stopTimer() {
    if (timer_) timers_.stop(*timer_);
    timer_.reset();
}

} // namespace ql
