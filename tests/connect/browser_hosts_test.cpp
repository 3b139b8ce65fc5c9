/*
 * Puts BrowserHosts on an in-memory pipe, with the tests playing the browsers at the other end. A
 * test connects clients and delivers their JSON, calls pump() so that the hosts take in what has
 * arrived, then looks at the known browsers, the pages taken and the pipe's record of what was
 * sent. Asking for the active tabs also needs a clock, which here moves only when it is read, so
 * that waiting costs no real time.
 */
#include <vault/browsers/browser_hosts.h>

#include <memory_pipe.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ql {
namespace {

using Json = nlohmann::json;

class Hosts : public ::testing::Test {
protected:
    // Declared before hosts, which takes its address: the pipe must be built first and destroyed
    // last.
    MemoryPipeServer pipe;
    BrowserHosts hosts{&pipe};
    std::uint64_t now = 0;
    // Each reading moves the time on by 10, so a wait of 500 for a silent browser ends after about
    // fifty readings.
    std::function<std::uint64_t()> clock = [this] { return now += 10; };

    // Only leaves the hello on the pipe; the browser counts as known after the next pump().
    int browser(const std::string& name) {
        const int c = pipe.connectClient();
        pipe.deliver(c, Json{{"type", "hello"}, {"browser", name}}.dump());
        return c;
    }
    // Searches from the newest message back, and gives a null Json if the client was sent nothing.
    Json lastSentTo(int client) {
        for (auto it = pipe.sent.rbegin(); it != pipe.sent.rend(); ++it)
            if (it->first == client) return Json::parse(it->second);
        return {};
    }
};

TEST_F(Hosts, BrowsersAreKnownOnceTheySayHelloAndForgottenWhenTheyGo) {
    const int chromium = browser("Chromium");
    const int firefox = browser("Firefox");
    pipe.connectClient(); // says nothing: not a browser
    hosts.pump();
    ASSERT_EQ(hosts.hosts().size(), 2u);
    EXPECT_EQ(hosts.hosts()[0].browser, "Chromium");
    EXPECT_EQ(hosts.hosts()[1].browser, "Firefox");
    pipe.disconnect(chromium);
    // The disconnection shows in the list after this pump, and Firefox moves up to index 0.
    hosts.pump();
    ASSERT_EQ(hosts.hosts().size(), 1u);
    EXPECT_EQ(hosts.hosts()[0].client, firefox);
}

TEST_F(Hosts, ButtonPagesWaitAndAreAnsweredToTheirBrowser) {
    const int c = browser("Chromium");
    pipe.deliver(c, R"({"type":"add","id":"4","url":"https://example.com/","title":"Example"})");
    hosts.pump();
    auto added = hosts.takeAdded();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].page.address, "https://example.com/");
    EXPECT_EQ(added[0].page.title, "Example");
    // Taking the pages empties the list, so no page is handed out twice.
    EXPECT_TRUE(hosts.takeAdded().empty());
    hosts.answer(added[0], true, "https://example.com/ has been added to your Quillory.");
    EXPECT_EQ(lastSentTo(c), (Json{{"type", "result"},
                                   {"id", "4"},
                                   {"ok", true},
                                   {"message", "https://example.com/ has been added to your Quillory."}}));
}

// Another program of the user may open the pipe: the vault checks what comes as the host does.
TEST_F(Hosts, BadMessagesAreRefusedToTheirSenderAndAddNothing) {
    const int c = browser("Chromium");
    // These four and the oversized one below give five refusals in the order of delivery, which
    // the indexes at the end rely on: 1 is the javascript: address, 4 the oversized message.
    for (const char* bad : {"not json", R"j({"type":"add","id":"1","url":"javascript:alert(1)"})j",
                            R"({"type":"add","id":"2","url":"file:///C:/x"})", R"({"type":"add","url":"data:,x"})"})
        pipe.deliver(c, bad);
    pipe.deliverOversized(c, 5000000);
    hosts.pump();
    EXPECT_TRUE(hosts.takeAdded().empty());
    ASSERT_EQ(pipe.sent.size(), 5u);
    for (const auto& [client, m] : pipe.sent) {
        const Json j = Json::parse(m);
        EXPECT_EQ(client, c);
        EXPECT_EQ(j["ok"], false);
    }
    EXPECT_EQ(Json::parse(pipe.sent[1].second)["id"], "1");
    EXPECT_NE(pipe.sent[4].second.find("5000000 bytes"), std::string::npos);
}

TEST_F(Hosts, TheActiveTabsOfAllBrowsersAreAskedForAndWaitedFor) {
    const int chromium = browser("Chromium");
    const int firefox = browser("Firefox");
    const int slow = browser("Vivaldi");
    hosts.pump();
    // Answers while the question is being sent, so the replies already wait on the pipe when
    // activeTabs() looks for them.
    pipe.onSend = [&](int client, const std::string& m) {
        const Json q = Json::parse(m);
        if (q["type"] != "getTab") return;
        const long request = q["request"];
        if (client == chromium)
            pipe.deliver(
                client,
                Json{{"type", "tab"}, {"request", request}, {"url", "https://a.example/"}, {"title", "A"}}.dump());
        if (client == firefox) {
            // An answer to an older question, then the right one without a page.
            pipe.deliver(client, Json{{"type", "tab"}, {"request", request - 1}, {"url", "https://old/"}}.dump());
            pipe.deliver(client, Json{{"type", "tab"}, {"request", request}}.dump());
        }
    };
    const std::vector<BrowserHosts::Tab> tabs = hosts.activeTabs(500, clock);
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].browser, "Chromium");
    ASSERT_TRUE(tabs[0].page);
    EXPECT_EQ(tabs[0].page->address, "https://a.example/");
    EXPECT_EQ(tabs[1].browser, "Firefox");
    EXPECT_FALSE(tabs[1].page);
    EXPECT_EQ(tabs[2].browser, "Vivaldi"); // never answered: no page once the time is up
    EXPECT_FALSE(tabs[2].page);
    // The limit of 500 plus some room for the readings around the wait.
    EXPECT_LE(now, 600u);
    (void)slow;
}

TEST_F(Hosts, WithoutAPipeNothingIsConnected) {
    BrowserHosts none{nullptr};
    none.pump();
    EXPECT_FALSE(none.listening());
    EXPECT_TRUE(none.activeTabs(100, clock).empty());
    // Having a pipe is not enough: one that is not owned does not count as listening.
    pipe.owned = false;
    EXPECT_FALSE(hosts.listening());
}

} // namespace
} // namespace ql
