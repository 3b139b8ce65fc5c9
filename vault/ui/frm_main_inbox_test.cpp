// Capture while the vault is locked: the page waits sealed in the inbox, and the next unlock lists it
// for the user to keep or drop.
#include "frm_inbox.h"
#include "frm_options.h"
#include "vault_test_fixture.h"

#include <vault/core/inbox.h>

namespace ql {
namespace {

// Must be the key that CaptureInbox writes to, because the tests read its value names directly and
// plant damaged or surplus values in it.
const std::string kInboxPath = "Software\\Korvath\\Bookmarks\\Inbox";

// Fixture for a vault that exists but is locked. Its usual course is capture() to seal a page,
// answerInbox() to queue the user's choice, then login() to unlock and open the dialog; the
// registry carries everything from one run to the next.
class LockedCapture : public Vault {
protected:
    // A first run, then a new run whose login panel is up and whose store is not loaded.
    void SetUp() override {
        {
            // The first run creates the vault and the key pair that lets a locked run seal pages.
            // The inner scope destroys that window before the second run starts on the same
            // registry.
            auto first = firstRun("secret1");
            sample = first->masterBookmarks();
        }
        form = start();
        timers.advance(1000); // Timer1: the login panel
        // Hidden, so that a test can tell whether a capture brings the window up. Messages are
        // cleared so that the first one a test causes has index 0.
        form->hide();
        dialogs.shown.clear();
        ASSERT_FALSE(form->bookmarksLoaded());
    }

    // The inbox dialog, with what it showed, answered by ticking rows (nullopt: "Decide Later").
    struct Seen {
        std::string note;
        std::vector<ui::ListView::Row> rows;
        // The ticks as the dialog opened with them, read before the answer changes any.
        std::vector<bool> ticked;
    };
    // Call it before login(), which opens the dialog. The script writes through the reference, so
    // the Seen must outlive that login. The answers go by row, starting at 0, and rows beyond
    // their end keep the tick they came with.
    void answerInbox(Seen& seen, std::optional<std::vector<bool>> keep) {
        dialogs.modalScripts.push_back([&seen, keep](ui::Form& f) {
            auto& d = dynamic_cast<TfrmInbox&>(f);
            seen.note = d.lblNote.text();
            for (int i = 0; i < d.lvwPages.rowCount(); ++i) {
                seen.rows.push_back(d.lvwPages.row(i));
                seen.ticked.push_back(d.lvwPages.isChecked(i));
            }
            if (!keep) {
                d.btnCancel.click();
                return;
            }
            for (std::size_t i = 0; i < keep->size(); ++i) d.lvwPages.setChecked(static_cast<int>(i), (*keep)[i]);
            d.btnOK.click();
        });
    }

    // Presses the hot key with Internet Explorer as the browser that replies. The reply is the
    // address and the title with a comma between them; quotes are needed once the title has a
    // comma itself.
    void capture(const std::string& reply) {
        dde.servers["IExplore"].reply = reply;
        form->WMHotKey(1);
    }

    // The panel belongs to a window that the fixture or the test has hidden, so it is shown first.
    // The click loads the store and then takes the inbox, so any dialog script has to be queued by
    // now.
    void login(const std::string& password = "secret1") {
        form->show();
        form->Edit1.setText(password);
        form->btnPasswordOK.click();
    }

    // One value name for each waiting page, whether or not its data can be opened, so the size is
    // the number of entries in the inbox.
    std::vector<std::string> inboxNames() const { return reg.valueNames(RootKey::CurrentUser, kInboxPath); }

    // Every text stored anywhere in the registry, names and data.
    std::string everythingStored() const { return reg.everyText(RootKey::CurrentUser); }

    // Reads the vault through a store of its own, past the window's memory, to prove that a save
    // took place. It works only while the password is secret1.
    std::vector<Bookmark> stored() {
        BookmarkStore store(reg);
        return store.load(*unlockVerifier("secret1", store.readVerifier())).bookmarks;
    }

    std::vector<Bookmark> sample;
    std::unique_ptr<TfrmMain> form;
};

TEST_F(LockedCapture, APageCapturedBeforeTheFirstUnlockWaitsSealedAndTheUnlockKeepsIt) {
    capture("\"http://locked.example/page\",\"Locked, the page\"");
    EXPECT_FALSE(dde.asked.empty()) << "the browsers are asked without the key";
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(dialogs.shown[0].text,
              "http://locked.example/page will be added to your Quillory when you next enter your password.");
    EXPECT_EQ(app.beeps, 1);
    EXPECT_FALSE(form->visible()) << "the window stays hidden, as for a capture while unlocked";
    EXPECT_FALSE(form->bookmarksLoaded());
    EXPECT_EQ(inboxNames(), (std::vector<std::string>{"Page00000"}));
    const std::string all = everythingStored();
    // Neither the address nor the title may be readable in any name or value of the registry while
    // the page waits.
    for (const char* clear : {"locked.example", "Locked, the page"}) EXPECT_EQ(all.find(clear), std::string::npos);

    Seen seen;
    answerInbox(seen, std::vector<bool>{true});
    login();
    EXPECT_EQ(dialogs.modalCaptions.back(), "Pages Added While Locked");
    ASSERT_EQ(seen.rows.size(), 1u);
    // No group has been on display in this run, so the page was sealed without one and takes the
    // group the unlock shows. The dialog writes <Default> where the bookmark's group field is
    // empty.
    EXPECT_EQ(seen.rows[0], (ui::ListView::Row{"http://locked.example/page", "Locked, the page", "<Default>", ""}));
    EXPECT_EQ(seen.ticked, (std::vector<bool>{true}));
    EXPECT_EQ(seen.note, "1 page was captured while Quillory was locked. Tick the pages to keep: the others are "
                         "dropped.");
    const Bookmark kept{"http://locked.example/page", "Locked, the page", "", "", ""};
    ASSERT_EQ(form->masterBookmarks().size(), sample.size() + 1);
    EXPECT_EQ(form->masterBookmarks().back(), kept);
    EXPECT_EQ(stored().back(), kept) << "saved";
    EXPECT_TRUE(inboxNames().empty()) << "the inbox goes once the page is saved";
    bool shown = false;
    for (int r = 0; r < form->lvwBookmarks.rowCount(); ++r) shown |= form->lvwBookmarks.row(r)[0] == kept.site;
    EXPECT_TRUE(shown) << "the list shows the page";
}

// Start ticks are only a suggestion. The first unlock decides nothing and loses nothing; the
// second keeps a page that began unticked.
TEST_F(LockedCapture, PagesAlreadyInTheVaultStartUntickedAndDecideLaterKeepsThemWaiting) {
    ASSERT_FALSE(sample.empty());
    form->settings.messages = false;
    const std::string held = sample[0].site;
    std::string upper = held;
    // The sample's address in capitals must still count as held. The cast to unsigned char is
    // needed because toupper is undefined for negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    capture(upper + ",Held");
    capture("http://new.example/,New");
    capture("http://NEW.example/,Again");
    EXPECT_TRUE(dialogs.shown.empty()) << "no confirmations with Messages off";
    EXPECT_EQ(inboxNames().size(), 3u);

    Seen later;
    answerInbox(later, std::nullopt);
    login();
    // Row 0 is in the vault, row 1 is new, and row 2 repeats row 1 in other letter case, so a page
    // is also compared with those waiting before it.
    EXPECT_EQ(later.ticked, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(later.rows[0][3], "Already in your Quillory");
    EXPECT_EQ(later.rows[2][3], "Already in your Quillory") << "the second capture of the same page";
    EXPECT_NE(later.note.find("starts unticked"), std::string::npos);
    EXPECT_EQ(form->masterBookmarks(), sample);
    EXPECT_EQ(inboxNames().size(), 3u) << "Decide Later keeps every page";

    // The next run's unlock offers them again; the user keeps one and drops the others.
    form.reset();
    form = start();
    timers.advance(1000);
    Seen chosen;
    // Keeps just the repeated capture and drops the one it repeats: the user's ticks decide, with
    // no second duplicate test, and "Again" is the page that arrives.
    answerInbox(chosen, std::vector<bool>{false, false, true});
    login();
    EXPECT_EQ(chosen.rows.size(), 3u);
    ASSERT_EQ(form->masterBookmarks().size(), sample.size() + 1);
    EXPECT_EQ(form->masterBookmarks().back().description, "Again");
    EXPECT_TRUE(inboxNames().empty()) << "the dropped ones go too";
}

TEST_F(LockedCapture, ADamagedPageIsReportedAndDropped) {
    capture("http://good.example/,Good");
    auto key = reg.openKey(RootKey::CurrentUser, kInboxPath, true);
    // The good page took Page00000, so these follow it. One is text that was not sealed, the other
    // a number where text belongs; both must count as damaged, which gives the 2 in the message.
    key->writeString("Page00001", "damaged");
    key->writeDword("Page00002", 1);
    dialogs.shown.clear();
    Seen seen;
    answerInbox(seen, std::vector<bool>{true});
    login();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Warning);
    // The warning comes before the list of pages, hence index 0, and the damaged entries do not
    // stop the good one from being offered.
    EXPECT_EQ(dialogs.shown[0].text, "2 pages captured while Quillory was locked could not be read: they are dropped.");
    EXPECT_EQ(seen.rows.size(), 1u) << "the good page is still offered";
    EXPECT_EQ(form->masterBookmarks().back().site, "http://good.example/");
    EXPECT_TRUE(inboxNames().empty());
}

TEST_F(LockedCapture, AFullInboxRefusesThePageAndSaysSo) {
    auto key = reg.openKey(RootKey::CurrentUser, kInboxPath, true);
    // The fillers are not sealed pages, yet they fill the inbox: the limit counts entries, as
    // their contents cannot be opened without the password.
    for (std::size_t i = 0; i < kInboxLimit; ++i) key->writeString("Filler" + std::to_string(i), "x");
    capture("http://one.more/,More");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(dialogs.shown[0].text, "Quillory is locked, and 1000 pages wait for your password already. Enter your "
                                     "password to add them, then add this page again.");
    // The refused page neither replaces a waiting one nor leaves a trace in the registry.
    EXPECT_EQ(inboxNames().size(), kInboxLimit);
    EXPECT_EQ(everythingStored().find("one.more"), std::string::npos);
}

// A vault that this version never unlocked has no key pair: the capture asks for the password, and
// the unlock makes the pair, so that the next locked capture waits in the inbox.
TEST_F(LockedCapture, AVaultWithoutAKeyPairAsksForThePasswordUntilItsFirstUnlock) {
    form.reset();
    // Removed between two runs, with no window open, to stand for a vault whose pair was not made
    // yet. The lines after it repeat the fixture's start.
    reg.deleteKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Capture");
    form = start();
    timers.advance(1000);
    form->hide();
    dialogs.shown.clear();
    capture("http://x/,x");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // A search from position 0 backwards finds the text only at the very start, so this checks how
    // the message begins and leaves the rest free.
    EXPECT_EQ(dialogs.shown[0].text.rfind("You have not entered your password.", 0), 0u);
    // Without a pair the password is asked for before any browser is, so the page x is not held
    // anywhere and has to be captured again.
    EXPECT_TRUE(dde.asked.empty());
    EXPECT_TRUE(inboxNames().empty());

    login();
    EXPECT_TRUE(CaptureInbox(reg).canSeal()) << "the first unlock made the pair";
    form.reset();
    form = start();
    timers.advance(1000);
    form->hide();
    capture("http://y/,y");
    // Only y waits; x was refused above and does not turn up later.
    EXPECT_EQ(inboxNames().size(), 1u);
}

// The change of password in Options re-seals the pair's private half: pages that waited before it, and
// pages captured after it, open with the new password.
TEST_F(LockedCapture, PagesWaitingAcrossAChangeOfPasswordOpenWithTheNewOne) {
    // One page is sealed before the change and left waiting by Decide Later, a second is sealed
    // after it, and a single unlock must open both.
    capture("http://before.example/,Before");
    Seen later;
    answerInbox(later, std::nullopt);
    login();
    ASSERT_EQ(later.rows.size(), 1u);
    // Two scripts for nested dialogs: the click in Options opens the password dialog, which takes
    // the second script while the first is still running. Cancelling Options afterwards does not
    // take back the new password.
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        o.btnChangePassword.click();
        o.btnCancel.click();
    });
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& d = dynamic_cast<TfrmPassword&>(f);
        d.edtCurrent.setText("secret1");
        d.edtPassword.setText("newpass1");
        d.edtPassConfirm.setText("newpass1");
        d.btnOK.click();
    });
    form->btnOptionsClick();
    ASSERT_EQ(dialogs.shown.back().kind, MessageKind::Information) << dialogs.shown.back().text;

    form.reset();
    form = start();
    timers.advance(1000);
    form->hide();
    capture("http://after.example/,After");
    // Drops the confirmation of the second capture, so that any message left after the login would
    // be a report of damaged pages.
    dialogs.shown.clear();
    Seen both;
    answerInbox(both, std::vector<bool>{true, true});
    login("newpass1");
    EXPECT_TRUE(dialogs.shown.empty()) << "no page is damaged: "
                                       << (dialogs.shown.empty() ? "" : dialogs.shown[0].text);
    ASSERT_EQ(both.rows.size(), 2u);
    // Pages are offered in the order they were captured, across the restart and the change of
    // password.
    EXPECT_EQ(both.rows[0][0], "http://before.example/");
    EXPECT_EQ(both.rows[1][0], "http://after.example/");
    EXPECT_EQ(form->masterBookmarks().size(), sample.size() + 2);
    EXPECT_TRUE(inboxNames().empty());
}

// With two browsers answering, the chooser opens even though the vault is locked. Each page ticked
// there is deposited separately and confirmed by its own message.
TEST_F(LockedCapture, ThePagesChosenInTheChooserEachWait) {
    dde.servers["Netscape"].reply = "http://ns.example/,NS";
    dde.servers["IExplore"].reply = "http://ie.example/,IE";
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& chooser = dynamic_cast<TfrmBoth&>(f);
        chooser.CheckBox1.checkedFromView(true);
        chooser.CheckBox2.checkedFromView(true);
        chooser.btnOK.click();
    });
    form->WMHotKey(1);
    EXPECT_EQ(dialogs.modalCaptions.back(), "Select Bookmark to Add");
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>{
                  "http://ns.example/ will be added to your Quillory when you next enter your password.",
                  "http://ie.example/ will be added to your Quillory when you next enter your password."}));
    EXPECT_EQ(inboxNames().size(), 2u);
}

} // namespace
} // namespace ql
