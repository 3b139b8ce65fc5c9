// The vault's session pipe: the running vault owns it, and each browser's native messaging host
// (qlconnect.exe) connects to it as a client. Messages travel framed (platform/frames.h) and bounded.
//
// Name: \\.\pipe\Quillory.<session id>.<user SID>, so one vault per user session owns one name.
// Security: owner and only access the current user (SDDL "O:<sid>D:P(A;;GA;;;<sid>)"), remote
// clients refused, the first instance created with FILE_FLAG_FIRST_PIPE_INSTANCE so that the name
// cannot be taken from a running vault, nor by a program that created it before.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ql {

// The pipe's name for a session and a user.
[[nodiscard]] std::string sessionPipeName(unsigned long sessionId, const std::string& userSid);
// The security descriptor, in SDDL, that admits only that user.
[[nodiscard]] std::string sessionPipeSddl(const std::string& userSid);
// Whether a descriptor (as SDDL, read back from a pipe) admits only that user: owned by it, a protected
// DACL, and every access-allowed entry for it alone.
[[nodiscard]] bool admitsOnly(const std::string& sddl, const std::string& userSid);

struct PipeEvent {
    enum class Kind {
        Connected,    // a client opened the pipe
        Message,      // a whole message from a client
        Oversized,    // a client sent a message over the limit; it was dropped
        Disconnected, // a client closed its end
    };
    Kind kind = Kind::Message;
    int client = 0; // the server's number for the client, unique in the run
    std::string data;
    std::size_t length = 0; // Oversized: the length that the message declared
};

// The vault's end.
class PipeServer {
public:
    virtual ~PipeServer() = default;
    // Whether the vault owns the name (false: another program held it, or the pipe could not be made).
    [[nodiscard]] virtual bool listening() const = 0;
    // What happened since the last call, waiting at most timeoutMs for the first event.
    [[nodiscard]] virtual std::vector<PipeEvent> poll(unsigned timeoutMs) = 0;
    // One message to one client; false when it is gone.
    [[nodiscard]] virtual bool send(int client, const std::string& message) = 0;
};

// A host's end.
class PipeClient {
public:
    virtual ~PipeClient() = default;
    // Opens the pipe; false when no vault owns it, or its owner is another user.
    [[nodiscard]] virtual bool connect() = 0;
    // The next message, waiting for it; nullopt when the vault closed its end (then connect again).
    [[nodiscard]] virtual std::optional<std::string> read() = 0;
    [[nodiscard]] virtual bool write(const std::string& message) = 0;
    [[nodiscard]] virtual bool connected() const = 0;
};

} // namespace ql
