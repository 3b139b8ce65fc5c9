/*
 * Keeps track of the browsers connected through a pipe and sorts what they send into hosts, pages
 * to add and answers to a question. pump polls the pipe and passes each event to handle.
 * activeTabs sends a question to the known hosts and pumps while handle fills answers_ and
 * shortens waiting_; asking_ holds the number of the open question, or 0 for none.
 */
#include "browser_hosts.h"

#include <algorithm>

namespace ql {

std::size_t BrowserHosts::pump(unsigned waitMs) {
    if (!listening()) return 0;
    const std::vector<PipeEvent> events = pipe_->poll(waitMs);
    for (const PipeEvent& e : events) handle(e);
    return events.size();
}

void BrowserHosts::handle(const PipeEvent& e) {
    const auto host = std::find_if(hosts_.begin(), hosts_.end(), [&e](const Host& h) { return h.client == e.client; });
    switch (e.kind) {
    case PipeEvent::Kind::Connected: return; // a browser once it says hello
    case PipeEvent::Kind::Disconnected:
        if (host != hosts_.end()) hosts_.erase(host);
        // Its queued pages go with it, as nobody is left to hear the result.
        std::erase_if(added_, [&e](const Added& a) { return a.client == e.client; });
        return;
    case PipeEvent::Kind::Oversized: {
        // The message itself was not read, so the reply carries an empty id.
        const Refusal r = oversizedRefusal(e.length);
        (void)pipe_->send(e.client, resultMessage({}, false, r.message));
        return;
    }
    case PipeEvent::Kind::Message: break;
    }
    auto read = readExtensionMessage(e.data);
    if (const Refusal* r = std::get_if<Refusal>(&read)) {
        (void)pipe_->send(e.client, resultMessage(r->id, false, r->message));
        return;
    }
    auto& m = std::get<ExtensionMessage>(read);
    switch (m.kind) {
    case ExtensionMessage::Kind::Hello:
        // A repeated hello only renames the host, so a client is listed once.
        if (host != hosts_.end())
            host->browser = m.browser;
        else
            hosts_.push_back({e.client, m.browser});
        return;
    case ExtensionMessage::Kind::Add:
        // A page may come before the hello; the host then has this general name until a hello
        // gives its own.
        if (host == hosts_.end()) hosts_.push_back({e.client, "Browser"});
        added_.push_back({e.client, m.id, std::move(*m.page)});
        return;
    case ExtensionMessage::Kind::Tab:
        // Only the question being asked, and once per browser.
        if (asking_ == 0 || m.request != asking_) return;
        for (auto& [client, page] : answers_)
            if (client == e.client && !page) page = std::move(m.page);
        // An answer without a page ends the wait as well.
        std::erase_if(waiting_, [&e](int c) { return c == e.client; });
        return;
    }
}

std::vector<BrowserHosts::Tab> BrowserHosts::activeTabs(unsigned timeoutMs,
                                                        const std::function<std::uint64_t()>& nowMs) {
    std::vector<Tab> tabs;
    if (!listening()) return tabs;
    // Takes in hellos and disconnections that have already arrived, so the question goes to the
    // current hosts.
    pump();
    asking_ = ++lastRequest_;
    answers_.clear();
    waiting_.clear();
    for (const Host& h : hosts_) {
        answers_.emplace_back(h.client, std::nullopt);
        // A host that cannot be reached keeps an empty entry but is not waited for.
        if (pipe_->send(h.client, getTabMessage(asking_))) waiting_.push_back(h.client);
    }
    const std::uint64_t deadline = nowMs() + timeoutMs;
    while (!waiting_.empty()) {
        const std::uint64_t now = nowMs();
        if (now >= deadline) break;
        // Waits in slices of at most 50 ms: a quiet timeout of 120 ms becomes 50, 50 and 20.
        const std::size_t came = pump(static_cast<unsigned>(std::min<std::uint64_t>(deadline - now, 50)));
        // A pipe that neither waits nor brings anything (the in-memory twin) will bring nothing more.
        if (came == 0 && nowMs() == now) break;
    }
    asking_ = 0;
    for (const auto& [client, page] : answers_) {
        // Looked up again, because pumping may have removed or renamed the host; one that has gone
        // is left out.
        const auto host =
            std::find_if(hosts_.begin(), hosts_.end(), [client = client](const Host& h) { return h.client == client; });
        if (host != hosts_.end()) tabs.push_back({host->browser, page});
    }
    return tabs;
}

void BrowserHosts::answer(const Added& page, bool ok, const std::string& message) {
    if (listening()) (void)pipe_->send(page.client, resultMessage(page.id, ok, message));
}

} // namespace ql
