// Copying, cutting and pasting bookmarks through the clipboard's text.
#include "frm_main.h"
#include <vault/core/clipboard_blocks.h>

#include <platform/text.h>

#include <algorithm>
#include <span>
#include <utility>

namespace ql {

std::vector<int> TfrmMain::rowsShowing(std::span<const Bookmark> bookmarks) const {
    const AddressIndex byAddress(bookmarks);
    std::vector<int> rows;
    for (int r = 0; r < lvwBookmarks.rowCount(); ++r) {
        const ui::ListView::Row& row = lvwBookmarks.row(r);
        if (byAddress.any(row[0], [&](std::size_t place) { return rowShows(row, bookmarks[place]); }))
            rows.push_back(r);
    }
    return rows;
}

std::vector<Bookmark> TfrmMain::selectedLastToFirst() const {
    std::vector<Bookmark> out;
    for (int i = lvwBookmarks.rowCount() - 1; i >= 0; --i)
        if (lvwBookmarks.isSelected(i)) out.push_back(bookmarkOf(lvwBookmarks.row(i)));
    return out;
}

void TfrmMain::putSelectionOnClipboard(bool cut) {
    if (lvwBookmarks.selectedCount() == 0) {
        svc_.dialogs.message(ui::MessageKind::Warning,
                             cut ? "There is no bookmark selected to cut." : "There is no bookmark selected to copy.",
                             ui::MessageButtons::Ok);
        return;
    }
    const std::vector<Bookmark> rows = selectedLastToFirst();
    if (!copySecret(cut ? cutBlock(rows) : copyBlock(rows)))
        ui::showError(svc_.dialogs, "The clipboard is in use by another program. Please try again.");
}

// The bookmarks that the vault put on the clipboard hold passwords: they go when the vault locks or
// ends, unless something else has been put there since.
void TfrmMain::clearOwnClipboard() { clipboardGuard_.clearNow(); }

void TfrmMain::Copy1Click() { putSelectionOnClipboard(false); }

void TfrmMain::Cut1Click() { putSelectionOnClipboard(true); }

void TfrmMain::Paste1Click() {
    if (comboGroup.text() == "<All>") {
        ui::inform(svc_.dialogs,
                   "You can not copy or paste into the <All> group, you must copy or paste into a specific group.");
        return;
    }
    const std::optional<std::string> text = svc_.clipboard.text();
    const std::vector<std::string_view> lines = text ? splitClipboardLines(*text) : std::vector<std::string_view>{};
    if (lines.empty()) { // empty text counts as no text
        ui::inform(svc_.dialogs, "There is no text in the clipboard.");
        return;
    }
    if (lines[0] == "QLCUTBEGIN")
        pasteBlock(lines, true);
    else if (lines[0] == "QLCOPYBEGIN")
        pasteBlock(lines, false);
    else
        pastePlainText(std::string(lines[0]));
}

// The bookmark lines lie between the first line and the last, which is taken as the end marker.
// The rows reach the visible list in one step: a block of thousands then changes the view once.
void TfrmMain::pasteBlock(const std::vector<std::string_view>& lines, bool cut) {
    const ui::BusyCursor busy(svc_.app);
    const std::string group = comboGroup.text();
    std::vector<Bookmark> pasted;
    std::vector<std::string> sourceGroups; // a cut's: the group each line was cut from
    pasted.reserve(lines.size());
    if (cut) sourceGroups.reserve(lines.size());
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        pasted.push_back({std::string(fieldOf(line, 1)), std::string(fieldOf(line, 2)), std::string(fieldOf(line, 3)),
                          std::string(fieldOf(line, 4)), group});
        if (cut) sourceGroups.emplace_back(fieldOf(line, 5));
    }

    std::vector<int> shown;
    if (cut) {
        const std::size_t added = MainView.pasteCut(std::move(pasted), sourceGroups);
        // A cut pasted into the group it came from (or into "<Default>" from a blank group) took rows
        // that the visible list still shows: show what the filter shows now, and in it the rows of the
        // pasted bookmarks, which are the last of the master list.
        comboGroupChange(false);
        shown = rowsShowing(std::span(MainView.all()).last(added));
    } else {
        std::vector<ui::ListView::Row> rows;
        rows.reserve(pasted.size());
        MainView.reserve(MainView.size() + pasted.size());
        for (Bookmark& b : pasted) {
            rows.push_back(rowOf(b));
            MainView.add(std::move(b));
        }
        shown = lvwBookmarks.addRows(std::move(rows));
        std::sort(shown.begin(), shown.end()); // the first in list order becomes the current row
    }
    showAdded(shown);
    // A copy only appends to the master list: its values alone are written.
    if (cut)
        savebookmarks();
    else
        saveAddedBookmarks();
}

void TfrmMain::pastePlainText(const std::string& firstLine) {
    const bool looksLikeAddress = startsWithIgnoringCase(firstLine, "HTT") ||
                                  startsWithIgnoringCase(firstLine, "WWW") || startsWithIgnoringCase(firstLine, "AOL");
    if (!looksLikeAddress &&
        !ui::confirm(svc_.dialogs, "The clipboard contains the text: " + firstLine +
                                       " This does not appear to be a valid web address, are you sure that you want "
                                       "to paste this to Quillory?"))
        return;
    if (auto b = askBookmark(svc_.dialogs, frmAddWebSite, "New Bookmark", {firstLine, "", "", "", comboGroup.text()}))
        addBookmark(*b);
}

} // namespace ql
