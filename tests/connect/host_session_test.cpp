/*
 * Places a HostSession between a pretended extension and a pretended vault and records what it
 * sends to either. The extension's side takes framed bytes, the vault's side bare JSON text.
 * vaultConnected() and vaultGone() switch the vault on and off, which decides whether an add is
 * passed on or answered by the session itself. The session also filters both directions, so the
 * tests check what is absent as much as what arrives.
 */
#include <connect/host_session.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ql {
namespace {

using Json = nlohmann::json;

class Host : public ::testing::Test {
protected:
    // The callbacks may run only once the fixture is built, since the vectors they fill are
    // constructed after session.
    HostSession session{[this](const std::string& m) { toExtension.push_back(Json::parse(m)); },
                        [this](const std::string& m) { toVault.push_back(Json::parse(m)); }};
    std::vector<Json> toExtension, toVault;

    void send(const Json& m) { session.extensionBytes(frameMessage(m.dump())); }
};

TEST_F(Host, WithNoVaultAnAddIsAnsweredSo) {
    send({{"type", "hello"}, {"browser", "Chromium"}});
    send({{"type", "add"}, {"id", "1"}, {"url", "https://example.com/"}, {"title", "Example"}});
    // The hello is answered with the vault's state, the add with a failed result under its own id.
    ASSERT_EQ(toExtension.size(), 2u);
    EXPECT_EQ(toExtension[0], (Json{{"type", "status"}, {"vault", false}}));
    EXPECT_EQ(toExtension[1]["type"], "result");
    EXPECT_EQ(toExtension[1]["id"], "1");
    EXPECT_EQ(toExtension[1]["ok"], false);
    EXPECT_EQ(toExtension[1]["message"], kNoVaultMessage);
    EXPECT_TRUE(toVault.empty());
}

TEST_F(Host, AVaultThatStartsLaterHearsTheBrowsersNameAndItsPages) {
    send({{"type", "hello"}, {"browser", "Firefox"}});
    session.vaultConnected();
    send({{"type", "add"}, {"id", "2"}, {"url", "https://example.com/"}, {"title", "Example"}});
    // The session kept the name from the earlier hello and says it on connecting, ahead of the
    // page.
    ASSERT_EQ(toVault.size(), 2u);
    EXPECT_EQ(toVault[0], (Json{{"type", "hello"}, {"browser", "Firefox"}}));
    EXPECT_EQ(toVault[1]["url"], "https://example.com/");
    // The vault goes and comes back: the name is said again.
    session.vaultGone();
    session.vaultConnected();
    ASSERT_EQ(toVault.size(), 3u);
    EXPECT_EQ(toVault[2]["type"], "hello");
    EXPECT_EQ(toExtension.back(), (Json{{"type", "status"}, {"vault", true}}));
}

TEST_F(Host, BadInputIsRefusedToTheExtensionAndNeverReachesTheVault) {
    session.vaultConnected();
    // Connecting tells the extension a status; clearing it lets the indexes below count refusals
    // from 0.
    toExtension.clear();
    session.extensionBytes(frameMessage("not json"));
    send({{"type", "add"}, {"id", "3"}, {"url", "javascript:alert(1)"}});
    send({{"type", "add"}, {"id", "4"}, {"url", "file:///C:/boot.ini"}});
    send({{"type", "add"}, {"id", "5"}, {"url", "data:text/html,hi"}});
    // Over 1 MB: refused, and the message after it still goes through.
    const std::string big =
        Json{{"type", "add"}, {"url", "https://e.com/"}, {"title", std::string(kFrameLimit, 'x')}}.dump();
    // The title alone fills kFrameLimit, so the JSON around it takes the message over.
    session.extensionBytes(frameMessage(big));
    send({{"type", "add"}, {"id", "6"}, {"url", "https://example.com/"}});
    ASSERT_EQ(toExtension.size(), 5u);
    for (const Json& m : toExtension) {
        EXPECT_EQ(m["type"], "result");
        EXPECT_EQ(m["ok"], false);
    }
    EXPECT_NE(toExtension[0]["message"].get<std::string>().find("not JSON"), std::string::npos);
    EXPECT_EQ(toExtension[1]["id"], "3");
    EXPECT_NE(toExtension[1]["message"].get<std::string>().find("javascript:"), std::string::npos);
    EXPECT_NE(toExtension[2]["message"].get<std::string>().find("file:"), std::string::npos);
    EXPECT_NE(toExtension[3]["message"].get<std::string>().find("data:"), std::string::npos);
    EXPECT_NE(toExtension[4]["message"].get<std::string>().find("at most 1 MB"), std::string::npos);
    // No browser name was given in this test, so no hello comes before the one good add.
    ASSERT_EQ(toVault.size(), 1u);
    EXPECT_EQ(toVault[0]["id"], "6");
}

TEST_F(Host, OnlyQuestionsAndAnswersOfTheVaultReachTheBrowser) {
    session.vaultConnected();
    toExtension.clear();
    session.vaultMessage(R"({"type":"getTab","request":5})");
    session.vaultMessage(R"({"type":"result","id":"1","ok":true,"message":"added","password":"secret"})");
    session.vaultMessage(R"({"type":"fill","user":"me","password":"secret"})");
    session.vaultMessage("not json");
    session.vaultMessage(R"({"type":"getTab","request":"x"})");
    // Two of the five pass. The result loses its password because only the known fields go on; the
    // unknown type, the broken JSON and the request that is not a number are dropped without a
    // word to the extension.
    ASSERT_EQ(toExtension.size(), 2u);
    EXPECT_EQ(toExtension[0], (Json{{"type", "getTab"}, {"request", 5}}));
    EXPECT_EQ(toExtension[1], (Json{{"type", "result"}, {"id", "1"}, {"ok", true}, {"message", "added"}}));
}

TEST_F(Host, TabAnswersGoToTheVaultOnly) {
    session.vaultConnected();
    send({{"type", "tab"}, {"request", 5}, {"url", "https://example.com/"}, {"title", "E"}});
    ASSERT_EQ(toVault.size(), 1u);
    EXPECT_EQ(toVault[0]["request"], 5);
    session.vaultGone();
    // Counted after vaultGone(), so that anything it tells the extension is not taken for a reply
    // to the tab message.
    const std::size_t told = toExtension.size();
    send({{"type", "tab"}, {"request", 6}, {"url", "https://example.com/"}});
    EXPECT_EQ(toVault.size(), 1u);
    EXPECT_EQ(toExtension.size(), told); // an answer to a vault that has gone goes nowhere
}

} // namespace
} // namespace ql
