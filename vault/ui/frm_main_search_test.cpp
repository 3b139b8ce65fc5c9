// The search box of the full view: what it finds, how it starts and ends, and which group the
// operations on rows use while it is in force.
#include "vault_test_fixture.h"

namespace ql {
namespace {

// Four bookmarks lie in three groups and "Work" is on display, so a test can tell a search across
// the vault from a filter within the group.
class Search : public Vault {
protected:
    void SetUp() override {
        form = loggedInAfterFirstRun("secret1");
        ASSERT_TRUE(form->passwordEntered);
        form->MainView.assign({bank, mail, news, shop});
        form->comboGroup.setItems({"<Default>", "<All>", "Home", "Money", "Work"});
        show("Work");
    }

    // Chooses the group by its index, as the view does. The assertion catches a name missing from
    // the selector; being inside a helper, it leaves the helper and not the test.
    void show(const std::string& group) {
        form->comboGroup.itemIndexFromView(form->comboGroup.indexOf(group));
        ASSERT_EQ(form->comboGroup.text(), group);
    }

    // Hands over the complete new text of the box, so a second call replaces the first text and
    // does not append to it.
    void type(const std::string& text) { form->edtSearch.textFromView(text); }

    std::vector<std::string> shownSites() const {
        std::vector<std::string> sites;
        for (const Bookmark& b : visible(*form)) sites.push_back(b.site);
        return sites;
    }

    // Reads the bookmarks back from the registry with a new store and a key unlocked by the
    // password of SetUp, which shows what was saved and not what the form holds in memory.
    LoadResult stored() {
        auto key = unlockVerifier("secret1", BookmarkStore(reg).readVerifier());
        return BookmarkStore(reg).load(*key);
    }

    // The accents serve the tests that type without them. "example" occurs in the address of all
    // four, and "j" only in the user names of the bank and the mail.
    const Bookmark bank{"http://bank.example/", "Crédit Agricole", "jean", "pw1", "Money"};
    const Bookmark mail{"http://mail.example/", "Webmail", "jean.dupont", "pw2", "Work"};
    const Bookmark news{"http://news.example/", "Les Échos", "", "", "Work"};
    const Bookmark shop{"http://shop.example/", "Shop", "buyer", "", "Home"};
    std::unique_ptr<TfrmMain> form;
};

using Sites = std::vector<std::string>;

TEST_F(Search, TypingFiltersEveryGroupAndEscGivesTheGroupBack) {
    ASSERT_EQ(shownSites(), (Sites{"http://mail.example/", "http://news.example/"}));
    // The match is in the user names jean and jean.dupont, one in Money and one in Work.
    type("j");
    EXPECT_TRUE(form->searching());
    EXPECT_EQ(shownSites(), (Sites{"http://bank.example/", "http://mail.example/"})) << "across groups";
    EXPECT_FALSE(form->comboGroup.enabled()) << "the group selector shows that a search is in force";
    EXPECT_EQ(form->comboGroup.text(), "Work");
    // Each word has to be found, in whichever field: the mail has "jean" but nothing with "cre",
    // while the bank has the user jean and "Crédit", matched without its accent.
    type("jean cre");
    EXPECT_EQ(shownSites(), Sites{"http://bank.example/"});
    EXPECT_EQ(form->lvwBookmarks.firstSelected(), 0) << "the first row found is selected";
    // Neither case nor accent counts: this finds "Les Échos".
    type("ECHOS");
    EXPECT_EQ(shownSites(), Sites{"http://news.example/"});
    type("zzz");
    EXPECT_EQ(shownSites(), Sites{});
    // With no row found there is no selection for Edit to work on.
    EXPECT_FALSE(form->btnEdit.enabled());

    form->pressCancel(); // Esc
    EXPECT_FALSE(form->searching());
    EXPECT_EQ(form->edtSearch.text(), "");
    EXPECT_TRUE(form->comboGroup.enabled());
    EXPECT_EQ(shownSites(), (Sites{"http://mail.example/", "http://news.example/"}));
    EXPECT_EQ(form->focused(), &form->lvwBookmarks);

    type("shop");
    type("");
    EXPECT_FALSE(form->searching()) << "an emptied box ends the search too";
    EXPECT_EQ(shownSites(), (Sites{"http://mail.example/", "http://news.example/"}));
    EXPECT_FALSE(form->onEscape()) << "Esc without a search is left to the form";
}

TEST_F(Search, CtrlFAndALetterInTheListGoToTheBox) {
    form->setFocus(form->lvwBookmarks);
    ASSERT_TRUE(form->lvwBookmarks.onCharacter);
    // True tells the list that the character has been dealt with.
    EXPECT_TRUE(form->lvwBookmarks.onCharacter('b'));
    EXPECT_EQ(form->focused(), &form->edtSearch);
    // Puts the focus back in the list, so that the next check proves the menu item moved it.
    form->setFocus(form->lvwBookmarks);
    form->menu.find("Find1")->click();
    EXPECT_EQ(form->menu.find("Find1")->shortcut, "Ctrl+F");
    EXPECT_EQ(form->focused(), &form->edtSearch);
}

TEST_F(Search, RowOperationsWorkOnTheRowsFound) {
    type("example");
    ASSERT_EQ(shownSites().size(), 4u);
    // Edit the row found for the bank.
    form->lvwBookmarks.selectionFromView({0});
    // The script is queued before the click, because the dialog runs inside btnEditClick and takes
    // its script from there.
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& d = dynamic_cast<TfrmAddWebSite&>(f);
        d.edtSiteDesc.setText("Crédit Mutuel");
        d.btnOK.click();
    });
    form->btnEditClick();
    EXPECT_EQ(form->masterBookmarks()[0].description, "Crédit Mutuel");
    // The bank keeps Money although the selector still reads "Work".
    EXPECT_EQ(form->masterBookmarks()[0].group, "Money") << "the group stays";
    // Remove the shop, found in another group than the one on display.
    type("shop");
    form->lvwBookmarks.selectionFromView({0});
    // Answers the question asked before a bookmark is removed.
    dialogs.answers.push_back(ui::MessageResult::Yes);
    form->btnRemoveClick();
    EXPECT_EQ(form->masterBookmarks().size(), 3u);
    // The removal has reached the registry as well as the list in memory.
    EXPECT_EQ(stored().bookmarks.size(), 3u);
    // The search for "shop" is still in force, so the list stays empty and does not fall back to
    // the group.
    EXPECT_EQ(shownSites(), Sites{});
}

TEST_F(Search, AddUsesTheGroupOnDisplayBeforeTheSearchAndAGroupChosenEndsIt) {
    type("bank");
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& d = dynamic_cast<TfrmAddWebSite&>(f);
        d.edtSiteAddress.setText("http://new.example/");
        d.btnOK.click();
    });
    form->btnAddClick();
    // The bank found by the search is in Money, but the new bookmark takes "Work", the group
    // selected when the search began.
    EXPECT_EQ(form->masterBookmarks().back().group, "Work");
    EXPECT_EQ(stored().bookmarks.back().group, "Work");

    // The search has disabled the selector, so it is enabled by hand here to imitate such an
    // operation.
    form->comboGroup.setEnabled(true); // a group's operation, as a rename, chooses the group again
    form->comboGroupChange(true);
    EXPECT_FALSE(form->searching());
    EXPECT_EQ(form->edtSearch.text(), "");
    EXPECT_TRUE(form->comboGroup.enabled());
    // The list is in address order: "new." precedes "news" because the full stop sorts before the
    // letter s.
    EXPECT_EQ(shownSites(), (Sites{"http://mail.example/", "http://new.example/", "http://news.example/"}));
}

TEST_F(Search, ACaptureTestsForDuplicatesInTheWholeVaultWhileSearching) {
    type("news"); // the bank is neither shown nor in the group on display
    // The address differs from the stored one only in case and still counts as the same bookmark.
    // The reply holds quoted strings separated by commas, address first and title second.
    dde.servers["IExplore"].reply = "\"HTTP://BANK.EXAMPLE/\",\"Bank\",\"\"";
    form->WMHotKey(1);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, "This bookmark is already in your Quillory list.");
    EXPECT_EQ(form->masterBookmarks().size(), 4u);

    dde.servers["IExplore"].reply = "\"http://other.example/\",\"Other\",\"\"";
    form->WMHotKey(1);
    // An address that is new to the vault is added while the search goes on.
    EXPECT_EQ(form->masterBookmarks().size(), 5u);
    EXPECT_EQ(form->masterBookmarks().back().group, "Work") << "the group on display before the search";
}

} // namespace
} // namespace ql
