// The browsers connected to the vault through their extension's native messaging host, seen from the
// vault's end of the session pipe (connect/messages.h has the messages). A page that a browser's button
// sends waits here until the vault takes it; the capture hot key asks every connected browser for its
// active tab and waits a little for the answers.
#pragma once

#include <connect/messages.h>
#include <platform/session_pipe.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ql {

class BrowserHosts {
public:
    explicit BrowserHosts(PipeServer* pipe) : pipe_(pipe) {}

    struct Host {
        int client = 0;
        std::string browser; // as the extension names it
    };
    // A page sent by a browser's button or shortcut, to be answered once handled.
    struct Added {
        int client = 0;
        std::string id;
        WebPage page;
    };
    struct Tab {
        std::string browser;
        std::optional<WebPage> page; // nullopt: no web page in front, or no answer in time
    };

    [[nodiscard]] bool listening() const { return pipe_ != nullptr && pipe_->listening(); }
    // Reads what arrived, waiting at most waitMs for the first event; returns how many events came.
    std::size_t pump(unsigned waitMs = 0);
    // The pages that buttons sent, oldest first; they are no longer held here.
    [[nodiscard]] std::vector<Added> takeAdded() { return std::exchange(added_, {}); }
    // The browsers that said who they are, in the order they connected.
    [[nodiscard]] const std::vector<Host>& hosts() const { return hosts_; }
    // Asks each connected browser for its active tab; waits until all answered or timeoutMs passed.
    [[nodiscard]] std::vector<Tab> activeTabs(unsigned timeoutMs, const std::function<std::uint64_t()>& nowMs);
    // The answer to a page of a button: shown by the extension.
    void answer(const Added& page, bool ok, const std::string& message);

private:
    void handle(const PipeEvent& e);

    PipeServer* pipe_;
    std::vector<Host> hosts_;
    std::vector<Added> added_;
    long lastRequest_ = 0;
    // The question being asked: its number, and the answers by client.
    long asking_ = 0;
    std::vector<std::pair<int, std::optional<WebPage>>> answers_;
    std::vector<int> waiting_; // the clients that have not answered yet
};

} // namespace ql
