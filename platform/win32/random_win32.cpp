#include <platform/random.h>

#include <windows.h>

#include <bcrypt.h>

#include <stdexcept>

namespace ql {

// The system's preferred generator. Drawing here rather than from libgcrypt's own generator also
// keeps libgcrypt's entropy poll from running: its query of every handle on the system has been
// seen to crash Wine's server.
void systemRandomBytes(void* buffer, std::size_t size) {
    if (BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        throw std::runtime_error("The system's random generator failed.");
}

} // namespace ql
