// The main window's import: the toolbar button and the two menu items that open the import dialog,
// and the merge of the ticked rows into the vault.
//
// The order of a merge: the rows are added to the lists, the vault is saved, and only when the save
// succeeded does anything leave the browsers (favorite files whose address is now in the vault, the
// links of the selected bookmark file, the AOL favorites), so that a failed save never loses a bookmark
// in both places. The AOL files that the dialog read are closed when the command ends, whatever happened.
#include "frm_main.h"

#include <algorithm>

namespace ql {
namespace {

// The built-in rows of the group selector.
void putBuiltInGroupsFirst(ui::ComboBox& groups) {
    groups.insertItem(0, "<Default>");
    groups.insertItem(1, "<All>");
}

// "1 bookmark", "2 bookmarks".
std::string count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The question before anything leaves a browser: how many leave which one. Empty when nothing would.
std::string removalQuestion(const BrowserRemoval& removal, bool aolHeld) {
    std::string lines;
    if (!removal.favoriteFiles.empty())
        lines += "\r" + count(removal.favoriteFiles.size(), "favorite", "favorites") + " from Internet Explorer";
    if (!removal.netscapeFile.empty())
        lines += "\r" + count(removal.netscapeAddresses.size(), "bookmark", "bookmarks") + " from the bookmark file " +
                 removal.netscapeFile;
    if (!removal.aolRows.empty() && !aolHeld)
        lines += "\r" + count(removal.aolRows.size(), "favorite", "favorites") + " from AOL";
    if (lines.empty()) return {};
    return "After the import these leave your browser:" + lines + "\r\rRemove them from the browser?";
}

// What the import did: the rows that became bookmarks and those the vault held already. A favorite
// without an address is neither.
std::string importNotice(const ImportSources& sources, const ImportPlan& plan) {
    const auto noAddress = static_cast<std::size_t>(
        std::count_if(sources.candidates.begin(), sources.candidates.end(), [](const ImportCandidate& c) {
            return c.duplicateTest == DuplicateTest::SameBookmark && c.address.empty();
        }));
    const std::size_t considered = sources.candidates.size() - noAddress;
    const std::size_t added = plan.bookmarks.size();
    const std::size_t held = considered > added ? considered - added : 0;
    std::string text = (added == 1 ? "1 bookmark was" : std::to_string(added) + " bookmarks were") +
                       std::string(" added to your vault; ") + (held == 1 ? "1 was" : std::to_string(held) + " were") +
                       " already in it.";
    if (noAddress > 0)
        text += "\r" +
                (noAddress == 1 ? std::string("1 favorite holds no address and was")
                                : std::to_string(noAddress) + " favorites hold no address and were") +
                " left out.";
    return text;
}

} // namespace

void TfrmMain::buildImport() {
    frmImport = std::make_unique<TfrmImport>(
        ImportServices{svc_.registry, svc_.subkeys, svc_.folders, svc_.windows, svc_.dialogs, svc_.app, svc_.system});
    frmImport->onIEFolderPicked = [this](const std::string& folder) { settings.ieFolder = folder; };
    frmImport->onNetscapeFolderPicked = [this](const std::string& folder) { settings.netscapeFolder = folder; };

    // After Remove in the row and in tab order.
    btnImport.setCaption("Import");
    btnImport.onClick = [this] { btnImportClick(); };
    pnlToolbar.insertBefore(btnImport, btnHide);

    ui::MenuItem* bookmarks = menu.find("Bookmarks1");
    if (bookmarks) bookmarks->add("&Import", "Import2", [this] { btnImportClick(); });
    // In the context menu after Remove.
    auto item = std::make_unique<ui::MenuItem>("&Import", "Import1");
    item->onClick = [this] { btnImportClick(); };
    auto& items = PopupMenu2.items;
    auto at = std::find_if(items.begin(), items.end(), [](const auto& i) { return i->name == "RemovePopup"; });
    items.insert(at == items.end() ? items.end() : at + 1, std::move(item));

    // "One moment please..." over the list while the dialog is up.
    pnlOneMoment.setBounds({242, 180, 300, 60});
    pnlOneMoment.setVisible(false);
    lblOneMoment.setText("One moment please...");
    lblOneMoment.align = ui::Align::Center;
    lblOneMoment.setFont({"", 10, true, false});
    lblOneMoment.setBounds({0, 20, 300, 20});
    pnlOneMoment.add(lblOneMoment);
    add(pnlOneMoment);
}

void TfrmMain::btnImportClick() {
    if (!frmImport) return;
    TfrmImport& dialog = *frmImport;
    if (settings.ieFolder.empty()) settings.ieFolder = "c:\\";
    if (settings.netscapeFolder.empty()) settings.netscapeFolder = "c:\\";
    dialog.prepare(settings.ieFolder, settings.netscapeFolder);

    struct CloseAol {
        AolFavorites& aol;
        ~CloseAol() { aol.CloseAolFiles(); }
    } closeAol{dialog.aolFavorites};
    pnlOneMoment.setVisible(true);
    pnlOneMoment.bringToFront();
    ui::ModalResult result = ui::ModalResult::Cancel;
    try {
        result = svc_.dialogs.showModal(dialog);
    } catch (...) {
        pnlOneMoment.setVisible(false);
        throw;
    }
    pnlOneMoment.setVisible(false);
    if (result == ui::ModalResult::Ok) mergeImport();

    // A selector without its built-in rows gets them, whatever the dialog ended with.
    if (comboGroup.itemCount() <= 1) {
        putBuiltInGroupsFirst(comboGroup);
        comboGroup.setItemIndex(1);
        comboGroupChange(true);
    }
}

void TfrmMain::mergeImport() {
    const ui::BusyCursor busy(svc_.app); // the save of a large vault takes a while
    TfrmImport& dialog = *frmImport;
    const ImportSources sources = dialog.tickedRows();
    // The duplicate test of the Netscape and AOL rows sees what was on display when the import began;
    // while a search is in force that is the whole vault, as for a capture, since the list then shows
    // only what was found.
    std::vector<std::string> visibleSites;
    if (searching()) {
        visibleSites.reserve(MainView.all().size());
        for (const Bookmark& b : MainView.all()) visibleSites.push_back(b.site);
    } else {
        visibleSites.reserve(static_cast<std::size_t>(lvwBookmarks.rowCount()));
        for (int i = 0; i < lvwBookmarks.rowCount(); ++i) visibleSites.emplace_back(lvwBookmarks.row(i)[0]);
    }
    ImportPlan plan = planImport(MainView.all(), comboGroup.items(), visibleSites, sources);
    // Asked once, before anything changes; No imports all the same and leaves the browsers as they are.
    const bool aolHeld = !plan.removal.aolRows.empty() && IsAolRunning(svc_.windows);
    if (const std::string question = removalQuestion(plan.removal, aolHeld);
        !question.empty() && !ui::confirm(svc_.dialogs, question))
        plan.removal = {};
    for (const Bookmark& b : plan.bookmarks) MainView.add(b);
    for (const std::string& g : plan.groups) comboGroup.addItem(g);

    const RemovalOutcome outcome = saveThenRemove(
        plan,
        [&] {
            if (!bookmarksLoaded()) return false; // a save would write nothing
            try {
                savebookmarks();
                return true;
            } catch (const std::exception& e) {
                ui::showError(svc_.dialogs, std::string(e.what()) +
                                                (plan.removal.empty()
                                                     ? ""
                                                     : "\r\rSince your vault could not be saved, nothing was removed "
                                                       "from your browsers."));
                return false;
            }
        },
        svc_.folders);
    dialog.merged(outcome.netscapeChanged);
    // The dialog bars the removal box on the AOL page while the client runs; ticked on another page, it
    // still leaves the AOL favorites alone, since the client holds its files.
    if (!plan.removal.aolRows.empty() && outcome.saved && IsAolRunning(svc_.windows)) {
        dialog.aolFavorites.CloseAolFiles();
        ui::inform(svc_.dialogs, "AOL is running, so the imported AOL favorites were not removed from it.");
    } else if (const AolWriteOutcome aol = finishAolImport(dialog.aolFavorites, plan, outcome.saved);
               !aol.error.empty()) {
        ui::showError(svc_.dialogs, aol.error);
    }
    if (outcome.netscapeFailed)
        ui::showError(svc_.dialogs, svc_.folders.readOnly(plan.removal.netscapeFile)
                                        ? "The bookmark file " + plan.removal.netscapeFile +
                                              " is read-only, so the imported bookmarks are still in it."
                                        : "The bookmark file " + plan.removal.netscapeFile +
                                              " could not be changed; the imported bookmarks are still in it.");

    // The user's groups in alphabetical order after the built-in rows, and every bookmark on display.
    comboGroup.setItemIndex(1);
    std::vector<std::string> names(comboGroup.items().begin() + std::min(2, comboGroup.itemCount()),
                                   comboGroup.items().end());
    sortGroupNames(names);
    names.insert(names.begin(), {"<Default>", "<All>"});
    comboGroup.setItems(std::move(names));
    comboGroup.setItemIndex(1);
    comboGroupChange(true);
    if (outcome.saved) ui::inform(svc_.dialogs, importNotice(sources, plan));
}

} // namespace ql
