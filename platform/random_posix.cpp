/*
 * Fills a buffer from getrandom, looping because one call may deliver fewer bytes than asked or be
 * interrupted by a signal before delivering any.
 */
#include <platform/random.h>

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace ql {

void systemRandomBytes(void* buffer, std::size_t size) {
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ssize_t n = getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("The system's random generator failed.");
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace ql
