// The main window's lists and groups: the filter, the search, adding, editing and removing bookmarks
// and groups, selection and keys, and the list font size.
#include "frm_main.h"

#include <vault/core/bookmark_search.h>

#include <platform/text.h>

#include <algorithm>

namespace ql {
namespace {

// Keeps two lists in step: the master list MainView, with the bookmarks of every group, and the
// rows on display, which comboGroupChange refills from it for the chosen group or the running
// search. The two are ordered differently, so adding, editing and removing match bookmarks by
// value, change both lists and then save. searching_ picks the filter of a refill and must be set
// or cleared before it. Where code changes the selection itself, lvwBookmarksClick follows,
// because the Edit and Remove buttons are set there.
constexpr int kVkReturn = 0x0D, kVkInsert = 0x2D, kVkDelete = 0x2E;

} // namespace

void TfrmMain::checkFontSizeItems() {
    const int size = listFontSize == 10 || listFontSize == 12 ? listFontSize : 8;
    for (ui::MenuItem* root : {&menu, &PopupMenu2})
        for (const char* suffix : {"1", "2"})
            for (int n : {8, 10, 12})
                if (ui::MenuItem* item = root->find("N" + std::to_string(n) + suffix)) item->checked = size == n;
    menuChanged();
}

void TfrmMain::comboGroupChange(bool recordLastGroup) {
    // A group chosen (by the user, or by a group's operation) ends a search; a refill of what is on
    // display (after a load, a paste) keeps it.
    if (searching_ && recordLastGroup) {
        edtSearch.setText("");
        // endSearch clears searching_ and calls back into this method, which then takes the normal
        // path and records the group, so nothing is left to do here.
        endSearch(true);
        return;
    }
    // Straight from the master list into rows: a copy of 10,000 bookmarks between would cost time, and
    // memory that the heap keeps once it is freed.
    std::vector<ui::ListView::Row> rows;
    rows.reserve(MainView.all().size());
    const auto take = [&rows](const Bookmark& b) { rows.push_back(rowOf(b)); };
    if (searching_)
        MainView.forEachMatching(SearchQuery(edtSearch.text()), take);
    else
        MainView.forEachInGroup(comboGroup.text(), take);
    lvwBookmarks.setRows(std::move(rows));
    lvwBookmarksClick(); // the refill cleared the selection
    if (recordLastGroup) vault_.setLastGroup(comboGroup.text());
}

void TfrmMain::layoutSearch() {
    // A second row of the toolbar, as wide as the window.
    lblSearch.setText("Sea&rch:"); // Alt+R
    lblSearch.mnemonic = true;
    lblSearch.setBounds({8, 46, 50, 16});
    edtSearch.setBounds({60, 42, 716, 23});
    edtSearch.anchors = AnchorLeft | AnchorTop | AnchorRight;
    edtSearch.hint = "Find bookmarks in every group by address, description, user name or group (Ctrl+F; Esc "
                     "shows the group again)";
    edtSearch.onChange = [this] { edtSearchChange(); };
    pnlToolbar.add(lblSearch);
    pnlToolbar.add(edtSearch);
    const ui::Rect bar = pnlToolbar.bounds();
    // The search box ends at 42 + 23 = 65, so a height of 72 leaves 7 units under it; left, top
    // and width stay as they were.
    pnlToolbar.setBounds({bar.left, bar.top, bar.width, 72});
}

void TfrmMain::Find1Click() {
    if (pnlPassword.visible()) return;
    setFocus(edtSearch);
}

void TfrmMain::edtSearchChange() {
    if (pnlPassword.visible()) return;
    if (SearchQuery(edtSearch.text()).empty()) {
        if (searching_) endSearch(false);
        return;
    }
    if (!searching_) {
        searching_ = true;
        comboGroup.setEnabled(false); // the group on display is not what the list shows now
    }
    // False matters here: true would end the search that has just begun.
    comboGroupChange(false);
    if (lvwBookmarks.rowCount() > 0) lvwBookmarks.selectOnly(0);
    lvwBookmarksClick();
}

void TfrmMain::endSearch(bool recordLastGroup) {
    // Must come first. With searching_ still true, comboGroupChange(true) would call endSearch
    // again without end, and comboGroupChange(false) would refill from the search text.
    searching_ = false;
    comboGroup.setEnabled(true);
    comboGroupChange(recordLastGroup);
}

void TfrmMain::clearSearch() {
    edtSearch.setText("");
    if (searching_) endSearch(false);
    focusList();
}

// Tells whether the address is already there, ignoring case. During a search the rows are cut down
// by the query, so the whole master list is looked through; otherwise just the rows on display
// count.
bool TfrmMain::captureDuplicate(const std::string& address) const {
    if (searching_)
        return std::any_of(MainView.all().begin(), MainView.all().end(),
                           [&](const Bookmark& b) { return equalIgnoringCase(b.site, address); });
    for (int r = 0; r < lvwBookmarks.rowCount(); ++r)
        if (equalIgnoringCase(lvwBookmarks.row(r)[0], address)) return true;
    return false;
}

// Gives the combo index of the recorded group, or 1, which is <All>, when none is recorded or the
// group is gone. With <Default>, <All> and Work in the box, Work gives 2 and Gone gives 1.
int TfrmMain::lastusedgroup() {
    std::optional<std::string> last = vault_.lastGroup();
    if (!last || last->empty()) return 1;
    const auto& items = comboGroup.items();
    auto it = std::find(items.begin(), items.end(), *last);
    return it == items.end() ? 1 : static_cast<int>(it - items.begin());
}

void TfrmMain::setListFontSize(int size) {
    lvwBookmarks.setFont({"Arial", size, false, false});
    settingsStore_.writeFontSize(size);
    listFontSize = size;
    checkFontSizeItems();
}

Bookmark TfrmMain::bookmarkOf(const ui::ListView::Row& row) {
    return Bookmark{std::string(row[0]), std::string(row[1]), std::string(row[2]), std::string(row[3]),
                    std::string(row[4])};
}

// Sets the column order that bookmarkOf, rowShows and captureDuplicate rely on; change it here and
// they must follow. Column 3 is the password.
ui::ListView::Row TfrmMain::rowOf(const Bookmark& b) {
    return {b.site, b.description, b.userName, b.password, b.group};
}

bool TfrmMain::rowShows(const ui::ListView::Row& row, const Bookmark& b) {
    return row.size() == 5 && row[0] == b.site && row[1] == b.description && row[2] == b.userName &&
           row[3] == b.password && row[4] == b.group;
}

int TfrmMain::findmasterrow(const Bookmark& b) const {
    const auto at = MainView.find(b);
    return at ? static_cast<int>(*at) : -1;
}

void TfrmMain::removemasterrow(const Bookmark& b) { MainView.remove(b); }

void TfrmMain::removeallmatches(const Bookmark& b) { MainView.removeAllMatches(b); }

// Both lists change before the save, so if saving throws, the bookmark is still in both and a
// later save can store it. addRow returns the place the row was given, which is the one to select.
void TfrmMain::addBookmark(const Bookmark& b) {
    MainView.add(b);
    showAdded({lvwBookmarks.addRow(rowOf(b))});
    saveAddedBookmarks();
}

void TfrmMain::showAdded(const std::vector<int>& rows) {
    lvwBookmarks.selectRows(rows);
    lvwBookmarksClick();
}

void TfrmMain::btnAddClick() {
    if (comboGroup.itemIndex() == 1) {
        ui::inform(svc_.dialogs,
                   "You cannot add an item to the <All> group.\r\rPlease select a group other than <ALL> "
                   "to add your bookmark to or create a new group by clicking on the \"ADD GROUP\" button.");
        return;
    }
    if (auto b = askBookmark(svc_.dialogs, frmAddWebSite, "New Bookmark", {"", "", "", "", comboGroup.text()}))
        addBookmark(*b);
}

void TfrmMain::btnEditClick() {
    const int selected = lvwBookmarks.firstSelected();
    if (selected < 0) return;
    const Bookmark before = bookmarkOf(lvwBookmarks.row(selected));
    if (findmasterrow(before) < 0) {
        // The two lists disagree; show the master list's truth again rather than edit a ghost.
        comboGroupChange(false);
        svc_.dialogs.message(ui::MessageKind::Warning, "The selected bookmark is no longer in the list.",
                             ui::MessageButtons::Ok);
        return;
    }
    const std::optional<Bookmark> edited = askBookmark(svc_.dialogs, frmAddWebSite, "Edit Bookmark", before);
    if (!edited) return;
    const Bookmark& after = *edited;
    // A new address can move the row to another sorted place, so the index that setRow returns is
    // selected, not the old one.
    showAdded({lvwBookmarks.setRow(selected, rowOf(after))});
    // Finds the entry by its old contents, which is why before is kept unchanged.
    MainView.replace(before, after);
    savebookmarks();
}

void TfrmMain::btnRemoveClick() {
    if (lvwBookmarks.selectedCount() == 0) {
        ui::inform(svc_.dialogs, "There is no item selected to be removed. First select the site that you want to "
                                 "remove then Click the Remove button.");
        return;
    }
    if (!ui::confirm(svc_.dialogs, "Are you sure that you want to remove the selected bookmark(s)?")) return;
    // Runs from the last row up, since deleting a row shifts those below it: with rows 1 and 2
    // selected, deleting 1 first would move 2 to 1 and an upward count would step past it.
    for (int i = lvwBookmarks.rowCount() - 1; i >= 0; --i) {
        if (!lvwBookmarks.isSelected(i)) continue;
        removemasterrow(bookmarkOf(lvwBookmarks.row(i)));
        lvwBookmarks.deleteRow(i);
    }
    lvwBookmarksClick();
    savebookmarks();
}

void TfrmMain::btnAddGroupClick() {
    const std::optional<std::string> typed = askGroupName(svc_.dialogs, frmGroup);
    if (!typed) return;
    const std::string& name = *typed;
    // The name is compared with two blanks: empty text, one blank and two blanks are refused, and
    // so is a tab followed by letters, since 9 is below 32. Three blanks compare greater and pass.
    if (name.compare("  ") <= 0) { // unsigned bytes: blanks, control characters and empty text
        ui::showError(svc_.dialogs, "You can not add a blank group.");
        return;
    }
    if (comboGroup.indexOf(name) >= 0) {
        ui::showError(svc_.dialogs, "The group that you have tried to add already exists.");
        return;
    }
    // The first two entries are the built-in ones and stay out of the sort; min keeps the start
    // inside a shorter list.
    std::vector<std::string> names(comboGroup.items().begin() + std::min(2, comboGroup.itemCount()),
                                   comboGroup.items().end());
    names.push_back(name);
    sortGroupNames(names);
    names.insert(names.begin(), {"<Default>", "<All>"});
    comboGroup.setItems(std::move(names));
    comboGroup.setItemIndex(comboGroup.indexOf(name));
    // Records the group on display, while the group list itself waits for a later save.
    comboGroupChange(true);
}

void TfrmMain::btnRenameGroupClick() {
    const std::string old = comboGroup.text();
    if (isBuiltInGroup(old)) {
        ui::inform(svc_.dialogs, "You can not rename the <Default> or <All> group.");
        return;
    }
    const std::optional<std::string> typed = askGroupRename(svc_.dialogs, frmRename, old);
    if (!typed) return;
    const std::string& name = *typed;
    if (name.compare("  ") <= 0) {
        ui::showError(svc_.dialogs, "You can not give a group a blank name.");
        return;
    }
    if (comboGroup.indexOf(name) >= 0) {
        ui::inform(svc_.dialogs, "Group: " + name + " already exists.");
        return;
    }
    MainView.renameGroup(old, name);
    const int index = comboGroup.itemIndex();
    // Replaced at its own index, without a new sort. The index is set again after the save, so
    // that the refill reads the new name.
    comboGroup.setItem(index, name);
    savebookmarks();
    comboGroup.setItemIndex(index);
    comboGroupChange(true);
}

void TfrmMain::btnRemoveGroupClick() {
    if (comboGroup.itemIndex() < 0) {
        ui::showError(svc_.dialogs, "There is no group selected to remove.");
        return;
    }
    const std::string group = comboGroup.text();
    if (isBuiltInGroup(group)) {
        ui::showError(svc_.dialogs, "You can not remove this group.");
        return;
    }
    if (!ui::confirm(svc_.dialogs, "Are you sure that you want to remove this group?")) return;
    lvwBookmarks.clear();
    // Takes the group's bookmarks out of the master list too, so the save below stores neither
    // them nor the group.
    MainView.removeGroup(group);
    comboGroup.deleteItem(comboGroup.indexOf(group));
    savebookmarks();
    comboGroup.setItemIndex(1);
    comboGroupChange(true);
}

void TfrmMain::lvwBookmarksClick() {
    const bool any = lvwBookmarks.firstSelected() >= 0;
    btnEdit.setEnabled(any);
    btnRemove.setEnabled(any);
}

void TfrmMain::lvwBookmarksKeyDown(int virtualKey) {
    if (virtualKey == kVkReturn) lvwBookmarksDblClick();
    if (virtualKey == kVkDelete) btnRemoveClick();
    if (virtualKey == kVkInsert) btnAddClick();
}

void TfrmMain::SelectAll1Click() {
    // Holds back painting while the rows are selected; the nullptr call must follow to let the
    // window draw again.
    svc_.app.lockDrawing(this);
    lvwBookmarks.selectAll();
    svc_.app.lockDrawing(nullptr);
    lvwBookmarksClick();
}

// Paste stays enabled without a selection. Cut1, Copy1 and Paste1 must exist in the menu, while
// the other items looked up here may be absent.
void TfrmMain::Edit4Click() {
    const bool any = lvwBookmarks.firstSelected() >= 0;
    menu.find("Cut1")->enabled = any;
    menu.find("Copy1")->enabled = any;
    menu.find("Paste1")->enabled = true;
    for (const char* name : {"CopyUserName1", "CopyPassword1"})
        if (ui::MenuItem* item = menu.find(name)) item->enabled = any;
    if (ui::MenuItem* item = menu.find("ShowPassword1")) item->enabled = any && lvwBookmarks.maskedColumn() >= 0;
}

void TfrmMain::PopupMenu2Popup() {
    const bool any = lvwBookmarks.firstSelected() >= 0;
    for (const char* name : {"Open1", "EditPopup", "CopyPopup", "CutPopup", "RemovePopup"})
        PopupMenu2.find(name)->enabled = any;
    for (const char* name : {"CopyUserNamePopup", "CopyPasswordPopup"})
        if (ui::MenuItem* item = PopupMenu2.find(name)) item->enabled = any;
    if (ui::MenuItem* item = PopupMenu2.find("ShowPasswordPopup"))
        item->enabled = any && lvwBookmarks.maskedColumn() >= 0;
}

} // namespace ql
