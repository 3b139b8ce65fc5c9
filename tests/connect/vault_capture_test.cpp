// The vault's side of the browsers' extension: a page from a browser's button is taken as a browser's
// answer to the capture is, and the capture hot key asks the connected browsers too.
#include <vault/core/inbox.h>
#include <vault/ui/desktop_test_fixture.h>

#include <memory_pipe.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ql {
namespace {

using Json = nlohmann::json;

// Puts an in-memory pipe under the main form and plays the browsers at its far end, with JSON
// messages as the extension would send them. A test calls browser() to connect and say hello, then
// either add() to push a page or the form's hot key to make the vault ask for the active tab. The
// results are read from the dialogs shown, the bookmark list and the messages kept in pipe.sent.
// Pages are taken on a timer tick, so the fake clock has to advance before a result can be
// checked.
class Connected : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        form->attachPipe(pipe);
    }
    // Connects a fake browser and returns its client number. Each call sets the same onSend
    // handler again; it looks the tab up by client number, so one handler answers for all
    // browsers. Without an activeTab the answer carries no url and no title, which stands for a
    // browser with no web page in front.
    int browser(const std::string& name, std::optional<WebPage> activeTab = std::nullopt) {
        const int c = pipe.connectClient();
        pipe.deliver(c, Json{{"type", "hello"}, {"browser", name}}.dump());
        if (activeTab) tabs[c] = *activeTab;
        pipe.onSend = [this](int client, const std::string& m) {
            const Json q = Json::parse(m);
            // Results and other messages need no reply; only the question for the tab does.
            if (q["type"] != "getTab") return;
            Json a{{"type", "tab"}, {"request", q["request"]}};
            if (auto it = tabs.find(client); it != tabs.end()) {
                a["url"] = it->second.address;
                a["title"] = it->second.title;
            }
            // The answer is delivered from within the send callback, so a test needs no extra step
            // between question and answer.
            pipe.deliver(client, a.dump());
        };
        return c;
    }
    void add(int client, const std::string& id, const std::string& url, const std::string& title) {
        pipe.deliver(client, Json{{"type", "add"}, {"id", id}, {"url", url}, {"title", title}}.dump());
        // Lets the form's timer run so that the delivered page is handled before add() returns,
        // unless a dialog is up.
        timers.advance(20);
    }
    // Picks the "result" messages to one client out of everything sent, in sending order, so
    // back() is the answer to the latest page.
    std::vector<Json> answersTo(int client) const {
        std::vector<Json> out;
        for (const auto& [c, m] : pipe.sent) {
            const Json j = Json::parse(m);
            if (c == client && j["type"] == "result") out.push_back(j);
        }
        return out;
    }

    MemoryPipeServer pipe;
    std::map<int, WebPage> tabs;
};

TEST_F(Connected, APageFromTheButtonIsAddedSavedAndConfirmed) {
    const int c = browser("Chromium");
    add(c, "1", "https://example.com/page", "An example");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "https://example.com/page has been added to your Quillory.");
    EXPECT_EQ(master().back(), (Bookmark{"https://example.com/page", "An example", "", "", ""}));
    // Reads the store afresh from the registry with a key derived from the password, which shows
    // that the page was saved and not just added to the list in memory.
    EXPECT_EQ(BookmarkStore(reg).load(*unlockVerifier("secret1", BookmarkStore(reg).readVerifier())).bookmarks,
              master());
    EXPECT_EQ(app.beeps, 1);
    auto answers = answersTo(c);
    ASSERT_EQ(answers.size(), 1u);
    // The id comes back as it was sent, so the browser can match the answer to its request.
    EXPECT_EQ(answers[0], (Json{{"type", "result"},
                                {"id", "1"},
                                {"ok", true},
                                {"message", "https://example.com/page has been added to your Quillory."}}));

    // The duplicate test of the capture: any letter case.
    add(c, "2", "HTTPS://EXAMPLE.COM/page", "Again");
    EXPECT_EQ(dialogs.shown.back().text, "This bookmark is already in your Quillory list.");
    EXPECT_EQ(answersTo(c).back()["message"], "This bookmark is already in your Quillory list.");
    // One bookmark from the fixture plus the first page; the duplicate added nothing.
    EXPECT_EQ(master().size(), 2u);
}

TEST_F(Connected, AlsoWhileHiddenAndWithoutConfirmationWhenTheyAreOff) {
    // Turning messages off silences the vault's dialog only: the browser still gets its result.
    form->settings.messages = false;
    form->btnHideClick();
    const int c = browser("Firefox");
    add(c, "1", "https://hidden.example/", "Hidden");
    EXPECT_FALSE(form->visible());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(master().back().site, "https://hidden.example/");
    EXPECT_EQ(answersTo(c).back()["ok"], true);
}

// A vault without a capture key pair (never unlocked by this version); with one, the page waits in the
// inbox (the next test).
TEST_F(Connected, BeforeThePasswordThePageIsRefusedAndThePasswordAskedFor) {
    // The first form must be gone and the key deleted before start() makes the new one, which then
    // finds no capture key. SetUp attached the pipe to the old form, so it is attached again
    // below.
    form.reset();
    reg.deleteKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Capture");
    std::unique_ptr<TfrmMain> locked = start();
    ASSERT_FALSE(locked->bookmarksLoaded());
    locked->attachPipe(pipe);
    const int c = browser("Chromium");
    add(c, "1", "https://early.example/", "Early");
    ASSERT_FALSE(answersTo(c).empty());
    EXPECT_EQ(answersTo(c).back()["ok"], false);
    EXPECT_EQ(answersTo(c).back()["message"],
              "Quillory is locked: enter your password in Quillory, then add the page again.");
    ASSERT_FALSE(dialogs.shown.empty());
    // rfind with position 0 tests whether the text starts with these words.
    EXPECT_EQ(dialogs.shown.back().text.rfind("You have not entered your password.", 0), 0u);
    EXPECT_TRUE(locked->pnlPassword.visible());
}

TEST_F(Connected, WhileLockedThePageWaitsInTheInboxAndTheBrowserIsToldSo) {
    // Restarts without touching the registry, so the capture key is still there and the page can
    // be stored while the bookmarks are not loaded.
    form.reset();
    std::unique_ptr<TfrmMain> locked = start();
    ASSERT_FALSE(locked->bookmarksLoaded());
    locked->attachPipe(pipe);
    const int c = browser("Chromium");
    add(c, "1", "https://locked.example/", "Locked");
    const std::string waits =
        "https://locked.example/ will be added to your Quillory when you next enter your password.";
    ASSERT_FALSE(answersTo(c).empty());
    EXPECT_EQ(answersTo(c).back(), (Json{{"type", "result"}, {"id", "1"}, {"ok", true}, {"message", waits}}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, waits);
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Inbox").size(), 1u);
    EXPECT_FALSE(locked->bookmarksLoaded());

    // A full inbox takes no more, and the browser hears that the page was not taken.
    auto inbox = reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Inbox", true);
    // One page waits already, so counting from 1 adds kInboxLimit - 1 fillers and fills the inbox
    // exactly. The next page is the first one too many.
    for (std::size_t i = 1; i < kInboxLimit; ++i) inbox->writeString("Filler" + std::to_string(i), "x");
    add(c, "2", "https://one.more/", "More");
    EXPECT_EQ(answersTo(c).back()["ok"], false);
    EXPECT_EQ(answersTo(c).back()["message"].get<std::string>().rfind("Quillory is locked, and 1000 pages wait", 0),
              0u);
}

TEST_F(Connected, RefusedPagesAddNothingAndSayWhy) {
    const int c = browser("Chromium");
    const std::size_t before = master().size();
    for (const char* bad : {"javascript:alert(1)", "file:///C:/Windows/win.ini", "data:text/html,hi"})
        add(c, "x", bad, "Bad");
    pipe.deliver(c, "{not json");
    timers.advance(20);
    EXPECT_EQ(master().size(), before);
    EXPECT_TRUE(dialogs.shown.empty());
    auto answers = answersTo(c);
    // Three addresses with refused schemes and one message that does not parse: each gets its own
    // answer, and the last is the one for the broken JSON.
    ASSERT_EQ(answers.size(), 4u);
    for (const Json& a : answers) EXPECT_EQ(a["ok"], false);
    EXPECT_NE(answers[3]["message"].get<std::string>().find("not JSON"), std::string::npos);
}

TEST_F(Connected, PagesWaitWhileADialogIsUp) {
    const int c = browser("Chromium");
    bool sawNothing = false;
    // The script runs while the Options dialog is open. add() advances the timers there, yet the
    // page must stay untaken; Cancel then closes the dialog, and the next tick takes the page.
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        add(c, "1", "https://later.example/", "Later");
        sawNothing = master().empty() || master().back().site != "https://later.example/";
        dynamic_cast<TfrmOptions&>(f).btnCancel.click();
    });
    form->btnOptionsClick();
    EXPECT_TRUE(sawNothing);
    timers.advance(20);
    EXPECT_EQ(master().back().site, "https://later.example/");
}

TEST_F(Connected, TheHotKeyListsEachConnectedBrowserAfterTheOldSources) {
    // Gives one of the old DDE sources a page, so that the chooser has a row above those of the
    // browsers.
    dde.servers["Netscape"].reply = "\"http://netscape.example/\",\"N\"";
    browser("Chromium", WebPage{"https://chromium.example/", "From Chromium"});
    browser("Firefox"); // no web page in front: no row
    browser("Vivaldi", WebPage{"https://vivaldi.example/", "From Vivaldi"});
    timers.advance(20);
    // Browsers take the boxes from CheckBox4 on in the order they connected. Firefox keeps its
    // place as CheckBox5 although it has no page, so that box is hidden and Vivaldi is CheckBox6.
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& chooser = dynamic_cast<TfrmBoth&>(f);
        EXPECT_TRUE(chooser.CheckBox1.visible());
        EXPECT_FALSE(chooser.CheckBox2.visible());
        EXPECT_EQ(chooser.CheckBox4.caption(), "Chromium: https://chromium.example/");
        EXPECT_FALSE(chooser.CheckBox5.visible());
        EXPECT_EQ(chooser.CheckBox6.caption(), "Vivaldi: https://vivaldi.example/");
        EXPECT_TRUE(chooser.CheckBox6.visible());
        // Stacked under the Netscape row with no gap for the sources without a page, the buttons below them.
        EXPECT_EQ(chooser.CheckBox4.bounds().top, chooser.CheckBox1.bounds().top + 30);
        EXPECT_EQ(chooser.CheckBox6.bounds().top, chooser.CheckBox4.bounds().top + 30);
        EXPECT_GT(chooser.btnOK.bounds().top, chooser.CheckBox6.bounds().top + 22);
        chooser.CheckBox4.checkedFromView(true);
        chooser.CheckBox6.checkedFromView(true);
        chooser.btnOK.click();
    });
    form->WMHotKey(1);
    // Only the two ticked rows are added, in row order; the Netscape page was offered but not
    // ticked.
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"https://chromium.example/ has been added to your Quillory.",
                                                         "https://vivaldi.example/ has been added to your Quillory."}));
    EXPECT_EQ(master().back(), (Bookmark{"https://vivaldi.example/", "From Vivaldi", "", "", ""}));
    // Nothing but the questions went to the browsers.
    for (const auto& [client, m] : pipe.sent) EXPECT_EQ(Json::parse(m)["type"], "getTab") << m;
}

TEST_F(Connected, OneConnectedBrowserAloneAddsWithoutTheChooser) {
    browser("Chromium", WebPage{"https://only.example/", "Only"});
    timers.advance(20);
    // Counts the chooser's caption among the dialogs shown so far, so it must be called after the
    // hot key.
    const auto chooserShown = [this] {
        return std::count(dialogs.modalCaptions.begin(), dialogs.modalCaptions.end(), "Select Bookmark to Add");
    };
    form->WMHotKey(1);
    EXPECT_EQ(chooserShown(), 0);
    EXPECT_EQ(master().back().site, "https://only.example/");
}

TEST_F(Connected, OptionsNamesTheConnectedBrowsers) {
    const int chromium = browser("Chromium");
    browser("Firefox");
    std::string shown;
    // The label is read while the dialog is open and copied out, since the form may be gone once
    // btnOptionsClick returns.
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        shown = dynamic_cast<TfrmOptions&>(f).lblConnected.text();
        dynamic_cast<TfrmOptions&>(f).btnCancel.click();
    });
    form->btnOptionsClick();
    EXPECT_EQ(shown, "Connected browsers: Chromium, Firefox");
    pipe.disconnect(chromium);
    // Firefox connected right after Chromium; this relies on connectClient numbering its clients
    // one after the other.
    pipe.disconnect(chromium + 1);
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        shown = dynamic_cast<TfrmOptions&>(f).lblConnected.text();
        dynamic_cast<TfrmOptions&>(f).btnCancel.click();
    });
    form->btnOptionsClick();
    EXPECT_EQ(shown.rfind("Connected browsers: none", 0), 0u) << shown;
}

} // namespace
} // namespace ql
