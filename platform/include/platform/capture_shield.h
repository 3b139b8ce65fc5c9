// Keeping a window out of screen captures, screen recordings and screen sharing.
//
// Windows 10 2004 and later take WDA_EXCLUDEFROMCAPTURE: the window is left out of every capture and
// the rest of the screen shows through. Earlier systems refuse it but take WDA_MONITOR: the window is
// captured as a black box. Systems with neither (Wine) refuse both; the window is then captured as
// it is, and the caller is told so.
#pragma once

#include <functional>

namespace ql {

enum class DisplayAffinity { None, Monitor, ExcludeFromCapture };
enum class CaptureShield { Excluded, BlackedOut, Unprotected };

// Asks setAffinity (SetWindowDisplayAffinity for one window; false when refused) for the strongest
// protection first, then for the weaker one.
inline CaptureShield shieldFromCapture(const std::function<bool(DisplayAffinity)>& setAffinity) {
    if (setAffinity(DisplayAffinity::ExcludeFromCapture)) return CaptureShield::Excluded;
    if (setAffinity(DisplayAffinity::Monitor)) return CaptureShield::BlackedOut;
    return CaptureShield::Unprotected;
}

} // namespace ql
