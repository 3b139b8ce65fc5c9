// The session pipe's in-memory twin: a test connects clients, delivers their messages and reads what
// the server sent; onSend lets a test's browser answer at once.
#pragma once

#include <platform/session_pipe.h>

#include <functional>
#include <set>
#include <utility>

namespace ql {

class MemoryPipeServer final : public PipeServer {
public:
    bool owned = true; // false: another program holds the name

    int connectClient() {
        const int id = ++lastClient_;
        open_.insert(id);
        pending_.push_back({PipeEvent::Kind::Connected, id, {}, 0});
        return id;
    }
    void deliver(int client, std::string message) {
        pending_.push_back({PipeEvent::Kind::Message, client, std::move(message), 0});
    }
    void deliverOversized(int client, std::size_t length) {
        pending_.push_back({PipeEvent::Kind::Oversized, client, {}, length});
    }
    void disconnect(int client) {
        open_.erase(client);
        pending_.push_back({PipeEvent::Kind::Disconnected, client, {}, 0});
    }

    std::vector<std::pair<int, std::string>> sent;
    std::function<void(int client, const std::string& message)> onSend;

    [[nodiscard]] bool listening() const override { return owned; }
    [[nodiscard]] std::vector<PipeEvent> poll(unsigned /*timeoutMs*/) override { return std::exchange(pending_, {}); }
    [[nodiscard]] bool send(int client, const std::string& message) override {
        if (open_.count(client) == 0) return false;
        sent.emplace_back(client, message);
        if (onSend) onSend(client, message);
        return true;
    }

private:
    int lastClient_ = 0;
    std::set<int> open_;
    std::vector<PipeEvent> pending_;
};

} // namespace ql
