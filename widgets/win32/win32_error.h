// Failures of the Windows API as exceptions that carry the system's error code. A failure inside an
// event handler reaches the user in runGuarded's error box, with the code beside the message.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace ql::ui {

class Win32Error : public std::runtime_error {
public:
    Win32Error(const std::string& what, unsigned long code);
    [[nodiscard]] unsigned long code() const { return code_; }

private:
    unsigned long code_;
};

// Throws a Win32Error for what failed, with the calling thread's last error.
[[noreturn]] void throwLastError(const std::string& what);

// For the BOOL results of the API.
inline void check(BOOL ok, const char* what) {
    if (!ok) throwLastError(what);
}

// For the handles that the API makes: the handle, or a Win32Error when there is none.
template <typename Handle> Handle checked(Handle handle, const char* what) {
    if (!handle) throwLastError(what);
    return handle;
}

} // namespace ql::ui
