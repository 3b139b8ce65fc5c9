// The exports of the main window, driven through the models: the Export button and the menus, the
// Netscape and Internet Explorer exports over in-memory folders, and the list files.
#include "vault_test_fixture.h"
#include <vault/export/list_files.h>
#include <vault/export/netscape_writer.h>

namespace ql {
namespace {

using ui::MessageKind;

// Drives the main window's export commands on a logged-in form, with scripted dialogs and folders
// held in memory, and then checks the files and messages they leave. A test seeds the list and its
// selection, then queues answers, chooser scripts and save paths before it runs a command, because
// the command asks for them while it runs. The chooser script copies what it saw into the
// fixture's fields, which keep their values until the next chooser opens. Recorded messages pile
// up across commands, so tests clear them between steps or look only at the last one.
class Export : public Vault {
protected:
    // The form must exist and be logged in before its rows are touched, hence the assertion first.
    // Emptying the view makes row numbers depend on seed alone, and forgetting earlier modal
    // captions lets a test claim that no chooser opened.
    void SetUp() override {
        form = loggedInAfterFirstRun("secret1");
        ASSERT_TRUE(form->passwordEntered);
        form->MainView.assign({});
        dialogs.modalCaptions.clear();
    }

    // The bookmarks on display in <All>, sorted by address; the rows given are selected.
    void seed(const std::vector<Bookmark>& bookmarks, std::initializer_list<int> selected = {}) {
        // Rows are added to what the view already holds, so a second call in one test keeps the
        // earlier rows.
        for (const Bookmark& b : bookmarks) form->MainView.add(b);
        form->comboGroup.setItems({"<Default>", "<All>", "News", "Work"});
        // Index 1 is "<All>". The group is chosen before the selection because the selected
        // numbers are rows as displayed, not positions in `bookmarks`: seeding work, plain, news2,
        // news and selecting 0, 2 and 3 picks news, plain and work.
        form->comboGroup.itemIndexFromView(1);
        form->lvwBookmarks.selectionFromView(std::vector<int>(selected));
    }

    // Picks the row of the chooser with that path (or none) and presses OK or Cancel.
    void chooseBookmarkFile(const std::optional<std::string>& path, bool ok = true) {
        // The script runs later, when the export shows its chooser, so the path and the button are
        // captured by value; references to the parameters would dangle by then.
        dialogs.modalScripts.push_back([this, path, ok](ui::Form& f) {
            // The cast to a reference throws if a different form is shown, so a script cannot
            // quietly run against the wrong dialog.
            auto& d = dynamic_cast<TfrmExportNetscape&>(f);
            listed = {};
            for (int i = 0; i < d.lbxBookmarkFiles.rowCount(); ++i) listed.emplace_back(d.lbxBookmarkFiles.row(i)[0]);
            // Read before the selection is cleared below, since this is what the chooser offered
            // without any action by the user.
            preselected = d.selectedFile();
            focusedList = d.focused() == &d.lbxBookmarkFiles;
            // Clearing first makes a missing path mean "no row chosen", even though the chooser
            // opens with a row selected when it has files.
            d.lbxBookmarkFiles.clearSelection();
            if (path)
                for (int i = 0; i < d.lbxBookmarkFiles.rowCount(); ++i)
                    if (d.lbxBookmarkFiles.row(i)[0] == *path) d.lbxBookmarkFiles.selectOnly(i);
            (ok ? d.btnOK : d.btnCancel).click();
        });
    }

    // A file that exists but cannot be read gives "<missing>" too. Tests that need to tell the two
    // apart ask the folders directly.
    std::string file(const std::string& path) { return folders.readFile(path).value_or("<missing>"); }

    std::unique_ptr<TfrmMain> form;
    // What the last chooser showed on opening: its paths in order, the path selected beforehand,
    // and whether its list had the focus.
    std::vector<std::string> listed;
    std::string preselected;
    bool focusedList = false;
};

// The user names and passwords here are distinctive texts, so that searching an exported file for
// them shows whether any slipped in.
const Bookmark kNews{"http://news.example/", "News site", "reader", "pw-news", "News"};
// With no group, this one lands directly in the favorites folder instead of a subfolder.
const Bookmark kPlain{"http://plain.example/", "Plain site", "me", "pw-plain", ""};
// The description holds ":", "/" and "|", which a Windows file name cannot contain. A favorite's
// name must drop them, while a bookmark file keeps them in the title.
const Bookmark kWork{"http://work.example/", "Work: site/one|x", "boss", "pw-work", "Work"};

// A bookmark file as Netscape writes it: the root list, a folder News, a separator.
const std::string kNetscapeFile = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
                                  "<TITLE>Bookmarks</TITLE>\r\n"
                                  "<DL><p>\r\n"
                                  "    <DT><H3 ADD_DATE=\"1\">News</H3>\r\n"
                                  "    <DL><p>\r\n"
                                  "    </DL><p>\r\n"
                                  "    <HR>\r\n"
                                  "</DL><p>\r\n";

// Reads one level only: a submenu appears as its own caption, without its items, and a separator
// appears as "-".
std::vector<std::string> captions(const ui::MenuItem& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu.items) out.push_back(item->caption);
    return out;
}

TEST_F(Export, TheButtonsAndMenusReachTheExports) {
    EXPECT_EQ(form->btnExport.caption(), "Export");
    EXPECT_EQ(form->btnPrint.caption(), "Print");
    const std::vector<std::string> exportItems{
        "&Netscape", "&Internet Explorer", "Bookmark File for Any Browser...", "-", "&HTML",
        "&Excel",    "&Document File"};
    // The same seven entries are built three times, with item names ending in 2, 3 and 1 in the
    // order checked here, so a new export has to appear in all three menus.
    EXPECT_EQ(captions(form->PopupMenu3), exportItems);
    EXPECT_EQ(captions(*form->menu.find("Export2")), exportItems);
    EXPECT_EQ(captions(*form->PopupMenu2.find("Export1")), exportItems);
    // The three print items and their separator take indexes 9 to 12 and push Exit to 13. The
    // builder appends them at the end and rotates them in front of the last item, so it relies on
    // Exit being last when it runs.
    EXPECT_EQ(captions(*form->menu.find("File1")),
              (std::vector<std::string>{"&Options...", "&Hide", "-", "Import Pass&words...", "Export Passwo&rds...",
                                        "-", "&Back Up Vault...", "&Restore Vault...", "-", "&Print", "Print &Setup",
                                        "Printer &Font Setup", "-", "E&xit"}));
    for (const char* name :
         {"Print1", "Print2", "Print3", "PrintSetup1", "PrinterSetup1", "PrinterFont1", "PrinterFontSetup1", "HTML1",
          "HTML2", "HTML3", "Excel3", "DocumentFile1", "AnyBrowser1", "AnyBrowser2", "AnyBrowser3"}) {
        // The names are spread over three menus, and the search also reaches into submenus: HTML3
        // sits in the main menu, HTML1 in the list's menu and HTML2 in the button's menu.
        const ui::MenuItem* item = form->menu.find(name);
        if (!item) item = form->PopupMenu2.find(name);
        if (!item) item = form->PopupMenu3.find(name);
        // Stops the test here on a missing item, since the next line dereferences it.
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->onClick) << name;
    }

    // The order of the toolbar's children is also the tab order. Export and then Print are each
    // inserted before Hide, which leaves them in that order between Import and Hide.
    std::vector<std::string> order;
    for (const ui::Control* c : form->pnlToolbar.children()) order.push_back(c->name());
    EXPECT_EQ(order, (std::vector<std::string>{"btnAdd", "btnEdit", "btnRemove", "btnImport", "btnExport", "btnPrint",
                                               "btnHide", "btnOptions", "btnHelp", "lblGroup", "comboGroup",
                                               "lblSearch", "edtSearch"}))
        << "the tab order";
    // The nine toolbar buttons stay clear of the group label also at the smallest width.
    const int shrink = 784 - TfrmMain::kFullViewMinClient.width;
    for (const ui::Control* c : form->pnlToolbar.children()) {
        if (c->kind() == ui::ControlKind::Button) {
            // The bounds are those of the present width. The check takes the label to move left by
            // all the width lost while the buttons stay put, so each right edge must lie left of
            // the label's position minus `shrink`.
            EXPECT_LT(c->bounds().left + c->bounds().width, form->lblGroup.bounds().left - shrink) << c->name();
        }
    }
}

TEST_F(Export, TheExportButtonWantsASelectionAndOpensItsMenuBelowItself) {
    seed({kNews, kPlain});
    form->btnExport.click();
    // The selection is checked before the menu is opened, so the refused click gives one warning
    // and no menu.
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{"Please select a bookmark by clicking on it.  Then try exporting again."});
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Warning);
    EXPECT_TRUE(dialogs.popUps.empty());

    form->lvwBookmarks.selectionFromView({1});
    form->btnExport.click();
    ASSERT_EQ(dialogs.popUps.size(), 1u);
    // The pair holds the menu that was opened and the control it was opened at.
    EXPECT_EQ(dialogs.popUps[0], (std::pair<std::string, std::string>{"PopupMenu3", "btnExport"}));
}

TEST_F(Export, BrowserExportsWithoutAFolderSendTheUserToOptions) {
    seed({kNews}, {0});
    // Both an empty setting and "Not Found" count as no folder chosen. The favorites export tests
    // the setting as stored, because with a backslash added "Not Found\" would no longer match.
    for (const char* folder : {"", "Not Found"}) {
        dialogs.shown.clear();
        form->settings.netscapeFolder = folder;
        form->settings.ieFolder = folder;
        form->Netscape1Click();
        form->InternetExplorer1Click();
        // A row is selected, yet no confirmation is asked: the folder is checked before the
        // selection and the question, so each export ends after its one message.
        ASSERT_EQ(dialogs.shown.size(), 2u) << folder;
        EXPECT_EQ(dialogs.shown[0].text,
                  "Please select a \"Bookmarks\" path for Netscape...Press the OPTIONS button above.");
        EXPECT_EQ(dialogs.shown[1].text, "Please select a \"Favorites\" path for IE...Press the OPTIONS button above.");
        for (const auto& s : dialogs.shown) EXPECT_EQ(s.kind, MessageKind::Plain);
    }
    EXPECT_TRUE(dialogs.modalCaptions.empty());
}

TEST_F(Export, BrowserExportsFromTheListMenuWithoutASelectionAskNothing) {
    seed({kNews});
    form->settings.netscapeFolder = "C:\\NS\\";
    form->settings.ieFolder = "C:\\Fav\\";
    folders.addFile("C:\\NS\\u\\bookmarks.html", kNetscapeFile);
    form->PopupMenu2.find("Netscape1")->click();
    form->PopupMenu2.find("InternetExplorer1")->click();
    // One warning for each export and no question, since the selection is checked before the
    // confirmation. No answer is queued, and none is needed.
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>(2, "Please select a bookmark by clicking on it.  Then try exporting again.")));
    EXPECT_EQ(file("C:\\NS\\u\\bookmarks.html"), kNetscapeFile);
}

TEST_F(Export, NetscapeExportPutsTheSelectedBookmarksIntoTheChosenFileInListOrder) {
    // Sorts second, because "." comes before "2" in the addresses, and is left unselected. It
    // shares a group with a selected bookmark, so its absence shows that the row counts and not
    // the group.
    const Bookmark secondNews{"http://news2.example/", "More news", "", "secret-two", "News"};
    seed({kWork, kPlain, secondNews, kNews}, {0, 2, 3}); // shown by address: news, news2, plain, work
    form->settings.netscapeFolder = "C:\\Profiles\\";
    // Added in the order b, a, so that the sorted list in the chooser cannot come from the order
    // of creation.
    folders.addFile("C:\\Profiles\\b\\bookmarks.html", kNetscapeFile);
    folders.addFile("C:\\Profiles\\a\\bookmarks.html", kNetscapeFile);
    folders.addFile("C:\\Profiles\\a\\other.html", "x");
    dialogs.answers = {MessageResult::Yes};
    // Picks the file that is not preselected, which shows that the export follows the user's
    // choice and not the first file found.
    chooseBookmarkFile("C:\\Profiles\\b\\bookmarks.html");
    form->PopupMenu3.find("Netscape2")->click();

    EXPECT_EQ(dialogs.shown[0].text, "Export the selected bookmarks to Netscape?");
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(dialogs.modalCaptions, std::vector<std::string>{"Export to Netscape"});
    // "Bookmark.htm" finds nothing, "bookmarks.html" both files, in name order.
    EXPECT_EQ(listed, (std::vector<std::string>{"C:\\Profiles\\a\\bookmarks.html", "C:\\Profiles\\b\\bookmarks.html"}));
    EXPECT_EQ(preselected, "C:\\Profiles\\a\\bookmarks.html");
    EXPECT_TRUE(focusedList);

    const std::vector<Bookmark> inListOrder{kNews, kPlain, kWork};
    // The expected text comes from the same writer the export uses. This checks which bookmarks
    // are handed over and in what order, not the format itself.
    EXPECT_EQ(file("C:\\Profiles\\b\\bookmarks.html"), addnetscapebookmark(kNetscapeFile, inListOrder).text);
    EXPECT_EQ(file("C:\\Profiles\\a\\bookmarks.html"), kNetscapeFile);
    // Covers passwords and user names of the exported bookmarks, and with "news2" the address of
    // the unselected row.
    for (const char* secret : {"pw-news", "pw-plain", "pw-work", "reader", "boss", "news2"})
        EXPECT_EQ(file("C:\\Profiles\\b\\bookmarks.html").find(secret), std::string::npos) << secret;
    EXPECT_EQ(dialogs.shown.back().text, "Selected bookmarks have been exported.");
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Information);
    // The question and the closing message. The chooser is a modal form and is counted apart.
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(Export, TheFileNameThatFoundFilesIsSearchedFirstNextTime) {
    seed({kPlain}, {0});
    form->settings.netscapeFolder = "C:\\NS";
    folders.addFile("C:\\NS\\new\\bookmarks.htm", kNetscapeFile);
    // One answer for each of the three exports below, as each asks its question again.
    dialogs.answers = {MessageResult::Yes, MessageResult::Yes, MessageResult::Yes};
    // Cancelling does not undo the search: the name that found files is kept before the chooser
    // opens. Here only the last of the three names matches, so "bookmarks.htm" becomes the current
    // one.
    chooseBookmarkFile(std::nullopt, false);
    form->Netscape1Click();
    EXPECT_EQ(listed, std::vector<std::string>{"C:\\NS\\new\\bookmarks.htm"});

    // Now both kinds are there: the name that found files last is tried first, and is enough.
    folders.addFile("C:\\NS\\old\\Bookmark.htm", kNetscapeFile);
    chooseBookmarkFile(std::nullopt, false);
    form->Netscape1Click();
    // The search stops at the first name with a match, so the old file is not listed although its
    // name is known too.
    EXPECT_EQ(listed, std::vector<std::string>{"C:\\NS\\new\\bookmarks.htm"});

    // With that one gone, the first name is tried again.
    ASSERT_TRUE(folders.deleteFile("C:\\NS\\new\\bookmarks.htm"));
    chooseBookmarkFile(std::nullopt, false);
    form->Netscape1Click();
    // The current name finds nothing now, so the others are tried in their fixed order and
    // "Bookmark.htm" matches.
    EXPECT_EQ(listed, std::vector<std::string>{"C:\\NS\\old\\Bookmark.htm"});
    EXPECT_EQ(dialogs.shown.size(), 3u) << "Cancel in the chooser ends each export without a message";
    EXPECT_EQ(file("C:\\NS\\old\\Bookmark.htm"), kNetscapeFile);
}

TEST_F(Export, NetscapeExportEndsWithoutWritingWhenTheUserOrTheFileSaysNo) {
    seed({kNews, kPlain}, {0, 1});
    form->settings.netscapeFolder = "C:\\NS\\";
    const std::string path = "C:\\NS\\p\\bookmarks.html";

    // No to the question: no search, no chooser.
    folders.addFile(path, kNetscapeFile);
    // The question comes before the search, so the existing file is never offered.
    dialogs.answers = {MessageResult::No};
    form->Netscape1Click();
    EXPECT_TRUE(dialogs.modalCaptions.empty());

    // OK in an empty chooser.
    ASSERT_TRUE(folders.deleteFile(path));
    dialogs.shown.clear();
    dialogs.answers = {MessageResult::Yes};
    // When no name finds a file the chooser still opens, with an empty list. OK then yields an
    // empty path, which the export reports as an error.
    chooseBookmarkFile(std::nullopt);
    form->Netscape1Click();
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(dialogs.shown.back().text, "You did not select a bookmark file to receive the bookmarks selected.");
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Error);

    // The file went away while the chooser was up: said once, and not called a success.
    folders.addFile(path, kNetscapeFile);
    dialogs.shown.clear();
    dialogs.answers = {MessageResult::Yes};
    // The chooser selected the file when it opened, and the script removes it before pressing OK.
    // The export therefore gets a path that was valid when listed, and has to check again before
    // reading.
    dialogs.modalScripts.push_back([this, path](ui::Form& f) {
        ASSERT_TRUE(folders.deleteFile(path));
        dynamic_cast<TfrmExportNetscape&>(f).btnOK.click();
    });
    form->Netscape1Click();
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>{"Export the selected bookmarks to Netscape?",
                                        "The bookmark file that you specified: " + path + " does not exist."}));

    // A file that cannot be read.
    folders.addFile(path, kNetscapeFile);
    // The file still exists and is still listed, but reading it fails. That is why the existence
    // check passes and the message speaks of reading.
    folders.failAt(path);
    dialogs.shown.clear();
    dialogs.answers = {MessageResult::Yes};
    chooseBookmarkFile(path);
    form->Netscape1Click();
    EXPECT_EQ(dialogs.shown.back().text, "The bookmark file " + path + " could not be read.");
    EXPECT_EQ(dialogs.shown.size(), 2u);

    // A read-only file: refused with its reason, and left byte for byte as it was.
    const std::string kept = "C:\\NS\\q\\bookmarks.html";
    // A second file is used because the first one keeps failing for the rest of the test. Both are
    // listed, so the script picks this one by its path.
    folders.addFile(kept, kNetscapeFile);
    folders.setAttributes(kept, MemoryFolders::readOnlyAttribute);
    dialogs.shown.clear();
    dialogs.answers = {MessageResult::Yes};
    chooseBookmarkFile(kept);
    form->Netscape1Click();
    // Reading works and only the replacement is refused. The reason is looked up afterwards by
    // asking whether the file is read-only; other failures get the general wording.
    EXPECT_EQ(dialogs.shown.back().text, "The bookmark file " + kept + " is read-only, so it was left as it was.");
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Error);
    EXPECT_EQ(folders.readFile(kept), kNetscapeFile);
    // The attribute must survive as well: the export may not lift the protection in order to
    // write.
    EXPECT_EQ(folders.attributes(kept), MemoryFolders::readOnlyAttribute);
}

TEST_F(Export, BookmarksThatFindNoPlaceAreNamedInsteadOfReportedExported) {
    seed({kNews, kPlain}, {0, 1});
    form->settings.netscapeFolder = "C:\\NS\\";
    const std::string noList = "<TITLE>Bookmarks</TITLE>\r\n<H1>Bookmarks</H1>\r\n";
    folders.addFile("C:\\NS\\bookmarks.html", noList);
    dialogs.answers = {MessageResult::Yes};
    chooseBookmarkFile("C:\\NS\\bookmarks.html");
    form->Netscape1Click();
    // With nothing placed, the export skips the replacement altogether instead of writing the same
    // text back.
    EXPECT_EQ(file("C:\\NS\\bookmarks.html"), noList) << "nothing changed, nothing written";
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, MessageKind::Warning);
    // The addresses follow in list order, each after a carriage return.
    EXPECT_EQ(dialogs.shown[1].text,
              "These bookmarks were not exported: the bookmark file C:\\NS\\bookmarks.html holds "
              "no list of bookmarks (no line \"<DL><p>\") to put them in.\r"
              "http://news.example/\rhttp://plain.example/");
}

TEST_F(Export, FavoritesGoIntoTheFavoritesFolderAndFoldersOfTheirGroups) {
    // "<Default>" and a group of blanks both count as no group, so neither gets a subfolder.
    const Bookmark def{"http://def.example/", "Default one", "", "", "<Default>"};
    const Bookmark blanks{"http://blanks.example/", "Blank group", "", "", "     "};
    const Bookmark unselected{"http://zzz.example/", "Not me", "", "", ""};
    // The rows are sorted by address: blanks, def, news, plain, work, zzz. Rows 0 to 4 are thus
    // all but `unselected`, whatever the order here.
    seed({kNews, kPlain, kWork, def, blanks, unselected}, {0, 1, 2, 3, 4});
    form->settings.ieFolder = "C:\\Fav"; // a backslash is added
    // The News folder is there already and Work is not, so the export has to use the one and make
    // the other.
    folders.addFolder("C:\\Fav\\News");
    dialogs.answers = {MessageResult::Yes};
    form->PopupMenu3.find("InternetExplorer2")->click();

    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Export the selected bookmarks to Internet Explorer?",
                                                         "Selected bookmarks have been exported."}));
    const struct {
        const char* path;
        const Bookmark& b;
    } expected[] = {
        {"C:\\Fav\\News\\News site.URL", kNews},     {"C:\\Fav\\Plain site.URL", kPlain},
        {"C:\\Fav\\Work\\Work siteonex.URL", kWork}, // the folder made; ":", "/" and "|" left out
        {"C:\\Fav\\Default one.URL", def},           {"C:\\Fav\\Blank group.URL", blanks},
    };
    for (const auto& e : expected) EXPECT_EQ(file(e.path), "[InternetShortcut]\r\nURL=" + e.b.site + "\r\n") << e.path;
    EXPECT_FALSE(folders.exists("C:\\Fav\\Not me.URL"));
    const auto top = folders.list("C:\\Fav");
    // Listing a folder can fail, so the result is checked before it is dereferenced.
    ASSERT_TRUE(top);
    EXPECT_EQ(top->size(), 5u) << "two folders and three favorites";
}

TEST_F(Export, AFavoriteOfAnotherAddressIsNeverOverwritten) {
    // In list order this comes first, then three, then two. "Same" belongs to the user's own
    // favorite, so this one becomes "Same (2)"; for `second` that name is taken by this very
    // export, so it moves on to "Same (3)".
    const Bookmark first{"http://one.example/", "Same", "", "", ""};
    const Bookmark second{"http://two.example/", "Same", "", "", ""};
    const Bookmark again{"http://three.example/", "Kept", "", "", ""};
    seed({first, second, again}, {0, 1, 2});
    form->settings.ieFolder = "C:\\Fav\\";
    folders.addFile("C:\\Fav\\Same.URL", "[InternetShortcut]\r\nURL=http://theirs.example/\r\n");
    // A favorite of the same address is brought up to date in place, its other lines kept.
    folders.addFile("C:\\Fav\\Kept.URL", "[InternetShortcut]\r\nURL=http://three.example/\r\nIconIndex=1\r\n");
    dialogs.answers = {MessageResult::Yes};
    form->InternetExplorer1Click();
    EXPECT_EQ(file("C:\\Fav\\Same.URL"), "[InternetShortcut]\r\nURL=http://theirs.example/\r\n");
    EXPECT_EQ(file("C:\\Fav\\Same (2).URL"), "[InternetShortcut]\r\nURL=http://one.example/\r\n");
    EXPECT_EQ(file("C:\\Fav\\Same (3).URL"), "[InternetShortcut]\r\nURL=http://two.example/\r\n");
    // The address matches, so the name counts as free for this bookmark, but the existing file is
    // not written again. It still counts as exported, and its icon line stays.
    EXPECT_EQ(file("C:\\Fav\\Kept.URL"), "[InternetShortcut]\r\nURL=http://three.example/\r\nIconIndex=1\r\n");
    EXPECT_FALSE(folders.exists("C:\\Fav\\Kept (2).URL"));
    EXPECT_EQ(dialogs.shown.back().text, "Selected bookmarks have been exported.");

    // Every name taken by favorites of other addresses: this one has no name left.
    form->settings.ieFolder = "C:\\Full\\";
    folders.addFile("C:\\Full\\Same.URL", "[InternetShortcut]\r\nURL=http://theirs.example/\r\n");
    // Together with the plain name this makes 999 files, which uses up every name tried: "Same",
    // then "Same (2)" to "Same (999)".
    for (int n = 2; n <= 999; ++n)
        folders.addFile("C:\\Full\\Same (" + std::to_string(n) + ").URL", "[InternetShortcut]\r\nURL=x\r\n");
    form->lvwBookmarks.selectionFromView({0}); // http://one.example/
    dialogs.shown.clear();
    dialogs.answers = {MessageResult::Yes};
    form->InternetExplorer1Click();
    // With no name left the failure is reported as "create", not "write". Nothing succeeded, so no
    // closing message follows.
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Export the selected bookmarks to Internet Explorer?",
                                                         "Could not create IE favorite for http://one.example/"}));
    EXPECT_EQ(folders.list("C:\\Full")->size(), 999u);
}

TEST_F(Export, AFavoriteWrittenBeforeIsFoundAgainWhateverItsAddressHolds) {
    // In the code page, beyond it, and with a line break: each favorite is written once, however often
    // the bookmarks are exported.
    const Bookmark inCodePage{"http://example.org/cr\xC3\xA8me", "Creme", "", "", ""};
    // The literal is split because a hexadecimal escape takes in all hexadecimal digits after it:
    // the "c" of "cher" would otherwise become part of \xBC.
    const Bookmark beyond{"http://b\xC3\xBC"
                          "cher.example/\xE6\x97\xA5",
                          "Books", "", "", ""};
    // The line break would start a second line in the favorite, with an icon setting taken from
    // the address. The export drops the break, so the whole text stays within the URL line.
    const Bookmark broken{"http://x.example/\r\nIconFile=\\\\evil\\i.ico", "Broken", "", "", ""};
    seed({inCodePage, beyond, broken}, {0, 1, 2});
    form->settings.ieFolder = "C:\\Fav\\";
    folders.addFolder("C:\\Fav");
    // The second run has to recognise its own files. It compares the address read back from the
    // file with the bookmark's address brought into the same form; comparing the raw text would
    // add "(2)" files for such addresses.
    for (int run = 0; run < 2; ++run) {
        dialogs.answers = {MessageResult::Yes};
        form->InternetExplorer1Click();
        EXPECT_EQ(dialogs.shown.back().text, "Selected bookmarks have been exported.");
    }
    EXPECT_EQ(folders.list("C:\\Fav")->size(), 3u);
    // The two UTF-8 bytes C3 A8 become the single code page byte E8.
    EXPECT_EQ(file("C:\\Fav\\Creme.URL"), "[InternetShortcut]\r\nURL=http://example.org/cr\xE8me\r\n");
    // Outside the code page the plain line holds an ASCII form: the host in Punycode and the path
    // percent-encoded, E6 97 A5 giving %E6%97%A5. The second section holds the address in UTF-7,
    // where U+00FC is +APw- and U+65E5 is +ZeU-.
    EXPECT_EQ(file("C:\\Fav\\Books.URL"), "[InternetShortcut]\r\nURL=http://xn--bcher-kva.example/%E6%97%A5\r\n"
                                          "[InternetShortcut.W]\r\nURL=http://b+APw-cher.example/+ZeU-\r\n");
    EXPECT_EQ(file("C:\\Fav\\Broken.URL"), "[InternetShortcut]\r\nURL=http://x.example/IconFile=\\\\evil\\i.ico\r\n");
}

TEST_F(Export, FavoritesThatCannotBeWrittenAreNamedAndTheRestGoOn) {
    seed({kNews, kPlain}, {0, 1});
    form->settings.ieFolder = "C:\\Fav\\";

    // No favorites folder: said once, nothing written.
    dialogs.answers = {MessageResult::Yes};
    form->InternetExplorer1Click();
    EXPECT_EQ(dialogs.shown.back().text,
              "The directory \"C:\\Fav\\\" does not exist.  Please reset the path through the Options button.");
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Information);
    // The folder is checked only after the question, so both the question and this message are
    // shown.
    EXPECT_EQ(dialogs.shown.size(), 2u);

    // The group's folder cannot be made: that favorite fails, the other is written.
    folders.addFolder("C:\\Fav");
    // The failed creation of the folder is not reported by itself. It shows when the favorite
    // cannot be written into it, which gives one message for the bookmark instead of two.
    folders.failAt("C:\\Fav\\News");
    dialogs.shown.clear();
    dialogs.answers = {MessageResult::Yes};
    form->InternetExplorer1Click();
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Export the selected bookmarks to Internet Explorer?",
                                                         "Could not write IE favorite for http://news.example/",
                                                         "The other selected bookmarks have been exported."}));
    EXPECT_EQ(file("C:\\Fav\\Plain site.URL"), "[InternetShortcut]\r\nURL=http://plain.example/\r\n");

    // A favorite there that cannot be read is not replaced: the new one goes beside it.
    folders.addFile("C:\\Fav\\Plain site.URL", "[InternetShortcut]\r\nURL=http://plain.example/\r\n");
    // An unreadable file might hold any address, so its name counts as taken and the export goes
    // on to "(2)".
    folders.failAt("C:\\Fav\\Plain site.URL");
    form->lvwBookmarks.selectionFromView({1});
    dialogs.shown.clear();
    dialogs.answers = {MessageResult::Yes};
    form->InternetExplorer1Click();
    EXPECT_EQ(file("C:\\Fav\\Plain site (2).URL"), "[InternetShortcut]\r\nURL=http://plain.example/\r\n");
    EXPECT_EQ(dialogs.shown.back().text, "Selected bookmarks have been exported.");

    // Every one failed: no closing message.
    form->settings.ieFolder = "C:\\Other\\";
    folders.addFolder("C:\\Other");
    // Nothing exists at this path, so the name is free and the write itself fails. The step before
    // differs: there the file existed, and another name was sought.
    folders.failAt("C:\\Other\\Plain site.URL");
    dialogs.shown.clear();
    dialogs.answers = {MessageResult::Yes};
    form->InternetExplorer1Click();
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Export the selected bookmarks to Internet Explorer?",
                                                         "Could not write IE favorite for http://plain.example/"}));
}

TEST_F(Export, NoToTheFavoritesQuestionWritesNothing) {
    seed({kPlain}, {0});
    form->settings.ieFolder = "C:\\Fav\\";
    // The folder exists, so the empty listing below comes from the answer and not from a missing
    // folder.
    folders.addFolder("C:\\Fav");
    dialogs.answers = {MessageResult::No};
    form->InternetExplorer1Click();
    EXPECT_EQ(folders.list("C:\\Fav")->size(), 0u);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(Export, ListFilesHoldEveryRowOnDisplayInTheFormatOfTheirName) {
    seed({kNews, kPlain, kWork}, {0}); // the selection does not matter
    const std::vector<Bookmark> shown{kNews, kPlain, kWork};
    folders.addFolder("C:\\Out");
    // The order of the cases matters: each proposed name is built from the path saved in the case
    // before it. After "list.txt" the HTML export proposes "list.htm", and after "my.list.html"
    // the spreadsheet export proposes "my.list.xls", as only the last ending is exchanged.
    const struct {
        const char* item;
        const char* path;
        std::string bytes;
        ui::SaveFileRequest request;
    } cases[] = {
        {"HTML2", "C:\\Out\\list.htm", htmlListFile(shown), {"HTM files (*.htm)|*.HTM|All files (*.*)|*.*", "htm", ""}},
        // The name chosen last, with an ending of this export's.
        {"Excel2",
         "C:\\Out\\list.xls",
         xlsListFile(shown),
         {"Excel files (*.xls)|*.xls|Excel workbooks (*.xlsx)|*.xlsx|All files (*.*)|*.*", "xls", "C:\\Out\\list.xls"}},
        {"Excel1",
         "C:\\Out\\list.xlsx",
         xlsxListFile(shown),
         {"Excel files (*.xls)|*.xls|Excel workbooks (*.xlsx)|*.xlsx|All files (*.*)|*.*", "xls", "C:\\Out\\list.xls"}},
        {"Excel3",
         "C:\\Out\\list.xlsx",
         xlsxListFile(shown),
         {"Excel files (*.xls)|*.xls|Excel workbooks (*.xlsx)|*.xlsx|All files (*.*)|*.*", "xls",
          "C:\\Out\\list.xlsx"}},
        {"DocumentFile3",
         "C:\\Out\\list.doc",
         rtfListFile(shown),
         {"Document files (*.doc)|*.DOC|Rich Text files (*.rtf)|*.rtf|All files (*.*)|*.*", "doc",
          "C:\\Out\\list.doc"}},
        {"DocumentFile1",
         "C:\\Out\\list.rtf",
         rtfListFile(shown),
         {"Document files (*.doc)|*.DOC|Rich Text files (*.rtf)|*.rtf|All files (*.*)|*.*", "doc",
          "C:\\Out\\list.doc"}},
        {"HTML1",
         "C:\\Out\\list.txt",
         htmlListFile(shown), // a name of no known kind: the command's format
         {"HTM files (*.htm)|*.HTM|All files (*.*)|*.*", "htm", "C:\\Out\\list.htm"}},
        {"HTML3",
         "C:\\Out\\my.list.html",
         htmlListFile(shown),
         {"HTM files (*.htm)|*.HTM|All files (*.*)|*.*", "htm", "C:\\Out\\list.htm"}},
        {"Excel2",
         "C:\\Out\\my.list.xls",
         xlsListFile(shown),
         {"Excel files (*.xls)|*.xls|Excel workbooks (*.xlsx)|*.xlsx|All files (*.*)|*.*", "xls",
          "C:\\Out\\my.list.xls"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        dialogs.saveDialogs.clear();
        // The path the user ends up choosing, which may differ from the proposal. Its ending
        // decides the format where it is known, so "list.xlsx" gives a workbook although the
        // command's own format is xls.
        dialogs.chosenSavePaths = {c.path};
        ui::MenuItem* item = form->PopupMenu3.find(c.item);
        if (!item) item = form->PopupMenu2.find(c.item);
        if (!item) item = form->menu.find(c.item);
        ASSERT_NE(item, nullptr);
        dialogs.shown.clear();
        item->click();
        ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
        EXPECT_EQ(dialogs.saveDialogs[0].filter, c.request.filter);
        EXPECT_EQ(dialogs.saveDialogs[0].defaultExtension, c.request.defaultExtension);
        EXPECT_EQ(dialogs.saveDialogs[0].fileName, c.request.fileName) << "the name proposed";
        // Compared with the writers' own output for the three rows, so this checks the rows and
        // the format picked, not the bytes of each format.
        EXPECT_EQ(file(c.path), c.bytes);
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The list has been saved as " + std::string(c.path) + "."})
            << "the save says it ended";
        EXPECT_EQ(dialogs.shown.at(0).kind, MessageKind::Information);
    }
    EXPECT_NE(file("C:\\Out\\list.htm").find("pw-work"), std::string::npos) << "passwords are part of the list";
}

TEST_F(Export, TheBookmarkFileForAnyBrowserHoldsTheSelectedBookmarksWhole) {
    seed({kNews, kPlain, kWork, {"http://other.example/", "Not selected", "", "", "News"}}, {0, 1, 3});
    folders.addFolder("C:\\Docs");
    // Sorted by address in <All>: news, other, plain, work; rows 0, 1 and 3 are news, other and work.
    const std::vector<Bookmark> selected{kNews, {"http://other.example/", "Not selected", "", "", "News"}, kWork};
    // Guards the row numbers used above: if the sort order changed, the selection would mean other
    // bookmarks and the later failures would mislead.
    ASSERT_EQ(form->bookmarkOf(form->lvwBookmarks.row(1)).site, "http://other.example/");
    const struct {
        const char* item;
        const char* path;
        const char* proposed;
    } cases[] = {
        {"AnyBrowser2", "C:\\Docs\\bookmarks.html", "bookmarks.html"},      // in the user's documents
        {"AnyBrowser3", "C:\\Docs\\mine.html", "C:\\Docs\\bookmarks.html"}, // the name chosen last
        {"AnyBrowser1", "C:\\Docs\\bookmarks.html", "C:\\Docs\\mine.html"}, // and an old file replaced
    };
    // The first case already replaces this file, and the last one replaces what the first wrote.
    // Comparing the whole content shows that nothing of the earlier file remains.
    folders.addFile("C:\\Docs\\bookmarks.html", "an old file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        dialogs.saveDialogs.clear();
        dialogs.shown.clear();
        dialogs.chosenSavePaths = {c.path};
        ui::MenuItem* item = form->PopupMenu3.find(c.item);
        if (!item) item = form->PopupMenu2.find(c.item);
        if (!item) item = form->menu.find(c.item);
        ASSERT_NE(item, nullptr);
        item->click();
        ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
        EXPECT_EQ(dialogs.saveDialogs[0].filter, "HTML files (*.html)|*.html;*.htm|All files (*.*)|*.*");
        EXPECT_EQ(dialogs.saveDialogs[0].defaultExtension, "html");
        // Only the very first proposal is a bare name. Later ones repeat the full path saved last,
        // so here "mine.html" is proposed after the second case.
        EXPECT_EQ(dialogs.saveDialogs[0].fileName, c.proposed);
        EXPECT_EQ(file(c.path), netscapeBookmarkFile(selected));
        EXPECT_EQ(dialogs.texts(),
                  std::vector<std::string>{"The selected bookmarks have been saved as " + std::string(c.path) + "."});
        EXPECT_EQ(dialogs.shown.at(0).kind, MessageKind::Information);
    }
    const std::string written = file("C:\\Docs\\bookmarks.html");
    // The title keeps the characters that a favorite's file name has to leave out.
    EXPECT_NE(written.find("<DT><A HREF=\"http://work.example/\">Work: site/one|x</A>"), std::string::npos);
    for (const char* secret : {"reader", "pw-news", "boss", "pw-work"})
        EXPECT_EQ(written.find(secret), std::string::npos) << secret;
    EXPECT_EQ(written.find("plain.example"), std::string::npos) << "only the selected rows";
}

TEST_F(Export, TheBookmarkFileForAnyBrowserThatIsNotWritten) {
    folders.addFolder("C:\\Docs");
    // No selection: the warning, and no dialog.
    seed({kNews});
    // The selection is checked before the save dialog opens, so no path needs to be queued.
    form->AnyBrowser1Click();
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{"Please select a bookmark by clicking on it.  Then try exporting again."});
    EXPECT_TRUE(dialogs.saveDialogs.empty());
    form->lvwBookmarks.selectionFromView({0});
    // Cancel writes nothing and says nothing.
    dialogs.shown.clear();
    // An empty choice stands for Cancel.
    dialogs.chosenSavePaths = {std::nullopt};
    form->AnyBrowser1Click();
    EXPECT_TRUE(dialogs.shown.empty());
    // A folder that is not there.
    dialogs.chosenSavePaths = {"C:\\Missing\\bookmarks.html"};
    form->AnyBrowser1Click();
    // The path does not exist and so is not read-only, which leads to the general wording.
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The file C:\\Missing\\bookmarks.html could not be written."});
    EXPECT_EQ(dialogs.shown.at(0).kind, MessageKind::Error);
    // A read-only file is left as it was.
    folders.addFile("C:\\Docs\\kept.html", "old");
    folders.setAttributes("C:\\Docs\\kept.html", MemoryFolders::readOnlyAttribute);
    dialogs.shown.clear();
    dialogs.chosenSavePaths = {"C:\\Docs\\kept.html"};
    form->AnyBrowser1Click();
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{"The file C:\\Docs\\kept.html is read-only, so it was left as it was."});
    EXPECT_EQ(folders.readFile("C:\\Docs\\kept.html"), "old");
    EXPECT_FALSE(folders.exists("C:\\Missing\\bookmarks.html"));
}

TEST_F(Export, ListFilesThatAreNotWritten) {
    folders.addFolder("C:\\Out");
    seed({});
    // Cancel.
    dialogs.chosenSavePaths = {std::nullopt};
    // Cancel ends the export before any row is read. It must stay silent, as the check of the
    // messages below expects only the one from the second attempt.
    form->HTML1Click();
    // An empty list writes no HTML file, and says so.
    dialogs.chosenSavePaths = {"C:\\Out\\empty.htm"};
    form->HTML1Click();
    EXPECT_FALSE(folders.exists("C:\\Out\\empty.htm"));
    // The writer returns no bytes for an empty HTML list. This is not an error, and the export
    // stops before it touches the folder.
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{"There are no bookmarks on display, so no HTML file was written."});
    // A file that cannot be written.
    seed({kPlain});
    dialogs.shown.clear();
    dialogs.chosenSavePaths = {"C:\\Missing\\list.xls"};
    form->Excel1Click();
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The file C:\\Missing\\list.xls could not be written."});
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    // A read-only file is left as it was, and the message says why.
    folders.addFile("C:\\Out\\kept.htm", "old");
    folders.setAttributes("C:\\Out\\kept.htm", MemoryFolders::readOnlyAttribute);
    dialogs.shown.clear();
    dialogs.chosenSavePaths = {"C:\\Out\\kept.htm"};
    form->HTML1Click();
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{"The file C:\\Out\\kept.htm is read-only, so it was left as it was."});
    // The export builds its bytes first and replaces the file as a whole, so a refused write
    // leaves the old content complete.
    EXPECT_EQ(folders.readFile("C:\\Out\\kept.htm"), "old");
}

} // namespace
} // namespace ql
