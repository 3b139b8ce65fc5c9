/*
 * Carries framed messages between processes over a named pipe with overlapped I/O. On the server
 * one thread accepts clients and each client gets a reader thread; both queue events under lock_,
 * and poll hands them out in order. Replies go through send on the caller's thread, serialised per
 * client. The stop_ event ends the waits of them all, and the destructor joins the threads before
 * it frees what they use. The client side has no thread of its own: connect checks the pipe's
 * owner first, then read and write block their callers.
 */
#include "win32_pipe.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <utility>

namespace ql {

namespace {

// Serves as the pipe's buffer sizes, the size of one read and the largest single write. It doesn't
// limit a message, which may span several of these.
constexpr DWORD kBufferSize = 64 * 1024;
constexpr DWORD kWriteTimeoutMs = 5000; // a client that takes nothing for that long is dropped

// sid() points into bytes, so the SID lasts only as long as this struct, and bytes must have been
// filled by tokenUser first.
struct UserToken {
    std::vector<unsigned char> bytes;
    [[nodiscard]] PSID sid() const { return reinterpret_cast<const TOKEN_USER*>(bytes.data())->User.Sid; }
};

std::optional<UserToken> tokenUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
    DWORD size = 0;
    // This call is meant to fail: it only reports the size needed. If size stays 0, the function
    // gives nullopt.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    UserToken user{std::vector<unsigned char>(size)};
    const bool ok = size > 0 && GetTokenInformation(token, TokenUser, user.bytes.data(), size, &size);
    CloseHandle(token);
    if (!ok) return std::nullopt;
    return user;
}

std::string sidText(PSID sid) {
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) return {};
    std::string out(text);
    LocalFree(text);
    return out;
}

// Waits for an overlapped operation, or for stop; true when it completed with n bytes.
bool finish(HANDLE handle, OVERLAPPED& ov, HANDLE stop, DWORD& n, DWORD timeoutMs = INFINITE) {
    // The operation's event comes first because the lowest signalled index wins: an operation that
    // completed just as stop was set still counts as completed.
    const HANDLE waits[] = {ov.hEvent, stop};
    const DWORD count = stop != nullptr ? 2 : 1;
    const DWORD w = WaitForMultipleObjects(count, waits, FALSE, timeoutMs);
    // Stop, a timeout and a failed wait all end here, with the operation cancelled.
    if (w != WAIT_OBJECT_0) {
        CancelIo(handle);
        GetOverlappedResult(handle, &ov, &n, TRUE); // the buffer is free only once the cancel completed
        return false;
    }
    return GetOverlappedResult(handle, &ov, &n, FALSE) != FALSE;
}

// Writes all of bytes to an overlapped handle.
bool writeAll(HANDLE handle, HANDLE done, const std::string& bytes, HANDLE stop, DWORD timeoutMs) {
    // Goes on from however much each write took. 150000 bytes go out as 65536, 65536 and 18928
    // when each write is taken whole. The timeout applies to each chunk and not to the message, so
    // these three could take up to 15 seconds.
    std::size_t at = 0;
    while (at < bytes.size()) {
        OVERLAPPED ov{};
        ov.hEvent = done;
        ResetEvent(done);
        DWORD n = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, kBufferSize));
        if (!WriteFile(handle, bytes.data() + at, chunk, &n, &ov)) {
            if (GetLastError() != ERROR_IO_PENDING) return false;
            if (!finish(handle, ov, stop, n, timeoutMs)) return false;
        } else if (!GetOverlappedResult(handle, &ov, &n, FALSE)) {
            return false;
        }
        // Without this a write that takes nothing would repeat for ever.
        if (n == 0) return false;
        at += n;
    }
    return true;
}

} // namespace

std::string currentUserSid() {
    const std::optional<UserToken> user = tokenUser();
    return user ? sidText(user->sid()) : std::string();
}

std::string currentSessionPipeName() {
    DWORD session = 0;
    // A failed lookup counts as session 0, so there is still a number to build the name from.
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) session = 0;
    return sessionPipeName(session, currentUserSid());
}

// Gives the handle's owner and access list as SDDL text, or an empty string when either step
// fails.
std::string handleSddl(HANDLE handle) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetSecurityInfo(handle, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &sd) != ERROR_SUCCESS)
        return {};
    char* text = nullptr;
    std::string out;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(
            sd, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr)) {
        out = text;
        LocalFree(text);
    }
    LocalFree(sd);
    return out;
}

// Each early return starts no thread and leaves what was made so far to the destructor, which
// checks each member before it frees it.
Win32PipeServer::Win32PipeServer(std::string name) : name_(std::move(name)) {
    const std::string sid = currentUserSid();
    if (sid.empty()) return;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sessionPipeSddl(sid).c_str(), SDDL_REVISION_1, &sd,
                                                              nullptr))
        return;
    descriptor_ = sd;
    // Manual reset, so that one SetEvent reaches the acceptor, the readers and a send in progress,
    // and stays set for waits that begin later.
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (stop_ == nullptr) return;
    // The first instance: refused when the name exists already, whoever made it. Wine ignores
    // FILE_FLAG_FIRST_PIPE_INSTANCE, so a name that answers WaitNamedPipe is taken as held too.
    if (WaitNamedPipeA(name_.c_str(), 1) || GetLastError() != ERROR_FILE_NOT_FOUND) return;
    // Made here and not on the acceptor thread, so that the constructor knows at once whether it
    // got the name.
    const HANDLE first = newInstance(true);
    if (first == INVALID_HANDLE_VALUE) return;
    sddl_ = handleSddl(first);
    listening_ = true;
    // Started last: the thread uses the members set above, and takes over the first instance.
    acceptor_ = std::thread([this, first] { acceptLoop(first); });
}

Win32PipeServer::~Win32PipeServer() {
    // The order matters. With the acceptor joined, no client can be added any more; the readers
    // are then joined without lock_, which they need to push their last events. The descriptor
    // goes last, as newInstance uses it on the acceptor thread.
    if (stop_ != nullptr) SetEvent(stop_);
    if (acceptor_.joinable()) acceptor_.join();
    std::map<int, std::shared_ptr<Client>> clients;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        clients.swap(clients_);
    }
    for (auto& [id, client] : clients)
        if (client->reader.joinable()) client->reader.join();
    if (stop_ != nullptr) CloseHandle(stop_);
    if (descriptor_ != nullptr) LocalFree(descriptor_);
}

// Each instance gets the same descriptor, and its handle isn't inherited by child processes. The
// pipe is a plain byte stream, so message boundaries come only from the framing.
HANDLE Win32PipeServer::newInstance(bool first) {
    SECURITY_ATTRIBUTES sa{sizeof sa, descriptor_, FALSE};
    const DWORD open = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    return CreateNamedPipeA(name_.c_str(), open,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                            PIPE_UNLIMITED_INSTANCES, kBufferSize, kBufferSize, 0, &sa);
}

void Win32PipeServer::push(PipeEvent e) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        events_.push_back(std::move(e));
    }
    arrived_.notify_all();
}

// Owns next until a client is made of it, after which that client's reader closes it. A failed
// connection costs only its instance: a new one is made and the loop goes on.
void Win32PipeServer::acceptLoop(HANDLE next) {
    const HANDLE connected = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    while (next != INVALID_HANDLE_VALUE && connected != nullptr) {
        OVERLAPPED ov{};
        ov.hEvent = connected;
        ResetEvent(connected);
        bool ok = ConnectNamedPipe(next, &ov) != FALSE;
        if (!ok) {
            const DWORD error = GetLastError();
            DWORD n = 0;
            // The client came between the making of the instance and ConnectNamedPipe. The call
            // reports failure, yet the connection is good.
            if (error == ERROR_PIPE_CONNECTED)
                ok = true;
            else if (error == ERROR_IO_PENDING)
                ok = finish(next, ov, stop_, n);
        }
        // Asked again because a connection can succeed without finish having looked at stop_, or
        // complete at the same moment as the stop.
        if (WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) {
            CloseHandle(next);
            break;
        }
        if (ok) {
            auto client = std::make_shared<Client>();
            client->pipe = next;
            {
                // Connected is queued before the reader can queue anything of the client's.
                const std::lock_guard<std::mutex> hold(lock_);
                // Ids count up and aren't reused, so an id kept after its client left doesn't
                // reach a newer one.
                const int id = ++lastClient_;
                clients_[id] = client;
                events_.push_back({PipeEvent::Kind::Connected, id, {}, 0});
                // Assigned under lock_, so that poll finds a joinable thread in any client it
                // looks up.
                client->reader = std::thread([this, id, client] { readLoop(id, client); });
            }
            arrived_.notify_all();
        } else {
            DisconnectNamedPipe(next);
            CloseHandle(next);
        }
        next = newInstance(false);
    }
    if (connected != nullptr) CloseHandle(connected);
}

// Whatever ends the loop, be it stop_, an error, an empty read or a missing event, the pipe is
// closed and Disconnected is queued, so poll can forget the client.
void Win32PipeServer::readLoop(int id, std::shared_ptr<Client> client) {
    const HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    FrameReader frames;
    std::vector<char> buffer(kBufferSize);
    while (done != nullptr) {
        OVERLAPPED ov{};
        ov.hEvent = done;
        ResetEvent(done);
        DWORD n = 0;
        bool ok = ReadFile(client->pipe, buffer.data(), kBufferSize, &n, &ov) != FALSE;
        if (!ok && GetLastError() == ERROR_IO_PENDING)
            ok = finish(client->pipe, ov, stop_, n);
        else if (ok)
            ok = GetOverlappedResult(client->pipe, &ov, &n, FALSE) != FALSE;
        if (!ok || n == 0) break;
        // One read may hold part of a frame or several: all whole ones are taken out, and the rest
        // waits in frames for the next read.
        frames.feed({buffer.data(), n});
        while (std::optional<FrameReader::Frame> f = frames.next())
            push(f->oversized ? PipeEvent{PipeEvent::Kind::Oversized, id, {}, f->length}
                              : PipeEvent{PipeEvent::Kind::Message, id, std::move(f->payload), 0});
    }
    {
        // Waits for a send in progress, so the handle isn't closed under its write; later sends
        // see open as false.
        const std::lock_guard<std::mutex> hold(client->writing);
        client->open = false;
        DisconnectNamedPipe(client->pipe);
        CloseHandle(client->pipe);
        client->pipe = INVALID_HANDLE_VALUE;
    }
    if (done != nullptr) CloseHandle(done);
    // Must stay the last push: poll joins this thread when it meets the event.
    push({PipeEvent::Kind::Disconnected, id, {}, 0});
}

// Returns all queued events as soon as there is one, or an empty list after timeoutMs.
std::vector<PipeEvent> Win32PipeServer::poll(unsigned timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    arrived_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return !events_.empty(); });
    std::vector<PipeEvent> out;
    out.swap(events_);
    // A client whose reader ended is forgotten once its end was reported.
    for (const PipeEvent& e : out)
        if (e.kind == PipeEvent::Kind::Disconnected) {
            const auto it = clients_.find(e.client);
            if (it != clients_.end()) {
                // Joining while lock_ is held can't deadlock, since the reader needs the lock no
                // more once Disconnected is queued.
                if (it->second->reader.joinable()) it->second->reader.join();
                clients_.erase(it);
            }
        }
    return out;
}

// lock_ covers only the lookup. The write, which may be slow, holds just this client's own lock,
// so poll and the acceptor aren't held up by it.
bool Win32PipeServer::send(int id, const std::string& message) {
    std::shared_ptr<Client> client;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        const auto it = clients_.find(id);
        if (it == clients_.end()) return false;
        // This copy keeps the Client alive if poll erases it from the map meanwhile.
        client = it->second;
    }
    const std::lock_guard<std::mutex> hold(client->writing);
    if (!client->open) return false;
    const HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (done == nullptr) return false;
    const bool ok = writeAll(client->pipe, done, frameMessage(message), stop_, kWriteTimeoutMs);
    CloseHandle(done);
    return ok;
}

// Reading and writing have an event each, so that one thread can wait in read while another
// writes. A missing event makes connect fail.
Win32PipeClient::Win32PipeClient(std::string name)
    : name_(std::move(name)), readDone_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      writeDone_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

Win32PipeClient::~Win32PipeClient() {
    close();
    if (readDone_ != nullptr) CloseHandle(readDone_);
    if (writeDone_ != nullptr) CloseHandle(writeDone_);
}

void Win32PipeClient::close() {
    const std::lock_guard<std::mutex> hold(writing_);
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(pipe_, INVALID_HANDLE_VALUE));
    // Drops a half-received frame, which would otherwise be joined to the first bytes of the next
    // connection.
    reader_ = FrameReader{};
}

bool Win32PipeClient::connect() {
    close();
    if (readDone_ == nullptr || writeDone_ == nullptr) return false;
    // Identification only: the server may learn who the client is, but never act as it.
    HANDLE pipe = INVALID_HANDLE_VALUE;
    // Busy: the vault is between one client and making the next instance (Wine's WaitNamedPipe may
    // return at once then, so a short pause follows it).
    for (int attempt = 0; attempt < 20 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
        // Only a busy pipe is tried again. Twenty rounds of at most 1000 + 25 ms bound the waiting
        // to about 20.5 seconds.
        pipe = CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) break;
        if (GetLastError() != ERROR_PIPE_BUSY) return false;
        if (!WaitNamedPipeA(name_.c_str(), 1000)) Sleep(25);
    }
    if (pipe == INVALID_HANDLE_VALUE) return false;
    const std::optional<UserToken> user = tokenUser();
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    // The pipe is accepted only when its owner is the user this process runs as; a failed query
    // counts as a stranger's.
    const bool ours = user &&
                      GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                      nullptr, &sd) == ERROR_SUCCESS &&
                      owner != nullptr && EqualSid(owner, user->sid());
    // Freed only after EqualSid, because owner points into sd.
    if (sd != nullptr) LocalFree(sd);
    if (!ours) {
        CloseHandle(pipe);
        return false;
    }
    const std::lock_guard<std::mutex> hold(writing_);
    pipe_ = pipe;
    return true;
}

// Blocks without a timeout until a whole message is there. Frames left from an earlier read are
// handed out before the pipe is read again; nullopt means there is no connection or it ended.
std::optional<std::string> Win32PipeClient::read() {
    std::vector<char> buffer(kBufferSize);
    while (pipe_ != INVALID_HANDLE_VALUE) {
        if (std::optional<FrameReader::Frame> f = reader_.next()) {
            if (f->oversized) continue; // the vault sends nothing that big; dropped
            return std::move(f->payload);
        }
        OVERLAPPED ov{};
        ov.hEvent = readDone_;
        ResetEvent(readDone_);
        DWORD n = 0;
        bool ok = ReadFile(pipe_, buffer.data(), kBufferSize, &n, &ov) != FALSE;
        if (!ok && GetLastError() == ERROR_IO_PENDING)
            ok = finish(pipe_, ov, nullptr, n);
        else if (ok)
            ok = GetOverlappedResult(pipe_, &ov, &n, FALSE) != FALSE;
        if (!ok || n == 0) return std::nullopt;
        reader_.feed({buffer.data(), n});
    }
    return std::nullopt;
}

bool Win32PipeClient::write(const std::string& message) {
    // Held for the whole message, so that frames from two threads don't mix and close can't take
    // the handle away midway.
    const std::lock_guard<std::mutex> hold(writing_);
    if (pipe_ == INVALID_HANDLE_VALUE) return false;
    return writeAll(pipe_, writeDone_, frameMessage(message), nullptr, kWriteTimeoutMs);
}

} // namespace ql
