// The session pipe on Windows: the vault's server end and a host's client end (platform/session_pipe.h).
#pragma once

#include <platform/frames.h>
#include <platform/session_pipe.h>

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace ql {

// The current user's SID as text ("S-1-5-21-…"); empty when the token could not be read.
[[nodiscard]] std::string currentUserSid();
// The pipe's name for this process's session and user.
[[nodiscard]] std::string currentSessionPipeName();
// The security descriptor of an object's handle as SDDL (owner and DACL); empty when it could not be read.
[[nodiscard]] std::string handleSddl(HANDLE handle);

// Overlapped handles throughout, so that a thread can read while another writes: a synchronous
// handle would hold the write until the read completed. One thread waits for clients; one thread per
// client reads; writes come from the caller's thread.
class Win32PipeServer final : public PipeServer {
public:
    explicit Win32PipeServer(std::string name);
    ~Win32PipeServer() override;
    Win32PipeServer(const Win32PipeServer&) = delete;
    Win32PipeServer& operator=(const Win32PipeServer&) = delete;

    [[nodiscard]] bool listening() const override { return listening_; }
    [[nodiscard]] std::vector<PipeEvent> poll(unsigned timeoutMs) override;
    [[nodiscard]] bool send(int client, const std::string& message) override;
    // The descriptor that the first instance really got, as SDDL.
    [[nodiscard]] std::string descriptorSddl() const { return sddl_; }

private:
    struct Client {
        HANDLE pipe = INVALID_HANDLE_VALUE;
        std::mutex writing;
        bool open = true;
        std::thread reader;
    };
    void acceptLoop(HANDLE first);
    void readLoop(int id, std::shared_ptr<Client> client);
    void push(PipeEvent e);
    HANDLE newInstance(bool first);

    std::string name_;
    void* descriptor_ = nullptr; // the SECURITY_DESCRIPTOR, LocalFree'd
    std::string sddl_;
    bool listening_ = false;
    HANDLE stop_ = nullptr;
    std::thread acceptor_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<PipeEvent> events_;
    std::map<int, std::shared_ptr<Client>> clients_;
    int lastClient_ = 0;
};

class Win32PipeClient final : public PipeClient {
public:
    explicit Win32PipeClient(std::string name);
    ~Win32PipeClient() override;
    Win32PipeClient(const Win32PipeClient&) = delete;
    Win32PipeClient& operator=(const Win32PipeClient&) = delete;

    // Refuses a pipe whose owner is not the current user: a program of another user that took the
    // name while no vault ran gets no page.
    [[nodiscard]] bool connect() override;
    [[nodiscard]] std::optional<std::string> read() override;
    [[nodiscard]] bool write(const std::string& message) override;
    [[nodiscard]] bool connected() const override { return pipe_ != INVALID_HANDLE_VALUE; }
    void close();

private:
    std::string name_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE readDone_ = nullptr, writeDone_ = nullptr;
    std::mutex writing_;
    FrameReader reader_;
};

} // namespace ql
