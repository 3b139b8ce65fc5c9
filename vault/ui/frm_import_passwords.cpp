/*
 * Shows the user what a PasswordPlan would do to the vault, collects the answer and applies it to
 * a copy of the bookmarks. The plan's fills and conflicts name bookmarks by index, so
 * askPasswordImport and applyPasswordImport both need the bookmarks in the order the plan was made
 * from. The answer's ticks go by position too: row i of the conflict list stands for conflict i of
 * the plan. Cancel yields no choice, and the bookmarks change only in applyPasswordImport.
 */
#include "frm_import_passwords.h"
#include "message_text.h"

#include <vault/core/bookmark_list.h>

namespace ql {
namespace {

// Joins up to three sentences, one for each part of the plan that isn't empty. Each ends in a
// space so that the next can follow directly.
std::string summaryText(const PasswordPlan& plan) {
    std::string text;
    if (!plan.fills.empty())
        text += counted(plan.fills.size(), "bookmark gets its", "bookmarks get their") +
                " user name and password from the file. ";
    if (plan.alreadyThere > 0)
        text += counted(plan.alreadyThere, "password of the file is", "passwords of the file are") +
                " in the vault already. ";
    if (!plan.conflicts.empty())
        text += counted(plan.conflicts.size(), "bookmark holds", "bookmarks hold") +
                " another password than the file's (below). ";
    if (text.empty()) text = "No bookmark of the vault gets a password from this file. ";
    // Takes off the last sentence's space. The text can't be empty here, because the line above
    // supplies a sentence when no part of the plan did.
    text.pop_back();
    return text;
}

} // namespace

TfrmImportPasswords::TfrmImportPasswords() : ui::Form("frmImportPasswords") {
    makeDialog("Import Passwords", 560, 372);
    lblSummary.setBounds({14, 12, 532, 46});
    chkAddNew.setBounds({14, 64, 330, 22});
    comboNewGroup.setBounds({350, 63, 196, 23});
    // With no free typing, the text read back after OK is one of the items.
    comboNewGroup.editable = false;
    lblConflicts.setText("&Tick the bookmarks that should take the file's user name and password:");
    lblConflicts.mnemonic = true;
    lblConflicts.setBounds({14, 100, 532, 18});
    lvwConflicts.checkBoxes = true;
    lvwConflicts.fitColumns = true;
    lvwConflicts.columns = {
        {"Address", 152}, {"User Name", 90}, {"Password", 90}, {"File's User Name", 96}, {"File's Password", 96}};
    lvwConflicts.setBounds({14, 122, 532, 196});
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&lblSummary, &chkAddNew, &comboNewGroup, &lblConflicts, &lvwConflicts})
        add(*c);
    addOkCancel(btnOK, btnCancel, 384, 332);
    chkAddNew.onClick = [this] { comboNewGroup.setEnabled(chkAddNew.checked()); };
}

std::optional<PasswordImportChoice> askPasswordImport(ui::Dialogs& dialogs, TfrmImportPasswords& dialog,
                                                      const PasswordPlan& plan, const std::vector<Bookmark>& vault,
                                                      const std::vector<std::string>& groups,
                                                      const std::string& shownGroup) {
    dialog.lblSummary.setText(summaryText(plan));

    const std::size_t newCount = plan.newBookmarks.size();
    dialog.chkAddNew.setCaption("&Add the " + counted(newCount, "site", "sites") +
                                " that the vault lacks as bookmarks, in group:");
    // Without new sites the box is both unticked and disabled, so OK can't ask for an empty
    // addition.
    dialog.chkAddNew.setChecked(newCount > 0);
    dialog.chkAddNew.setEnabled(newCount > 0);
    std::vector<std::string> choices{kDefaultGroup};
    choices.insert(choices.end(), groups.begin(), groups.end());
    dialog.comboNewGroup.setItems(choices);
    // With the groups News and Work the items are the default group, News, Work, so a shown Work
    // gives index 2. An unknown group, or the entry for all groups, falls back to index 0, the
    // default group.
    int shown = dialog.comboNewGroup.indexOf(shownGroup);
    dialog.comboNewGroup.setItemIndex(shown < 0 || shownGroup == kAllGroups ? 0 : shown);
    dialog.comboNewGroup.setEnabled(newCount > 0);

    std::vector<ui::ListView::Row> rows;
    for (const PasswordConflict& c : plan.conflicts) {
        const Bookmark& b = vault[c.bookmark];
        rows.push_back({b.site, b.userName, b.password, c.row.userName, c.row.password});
    }
    dialog.lvwConflicts.setRows(std::move(rows));
    dialog.lvwConflicts.setEnabled(!plan.conflicts.empty());
    dialog.lblConflicts.setEnabled(!plan.conflicts.empty());

    if (dialogs.showModal(dialog) != ui::ModalResult::Ok) return std::nullopt;
    PasswordImportChoice choice;
    choice.addNew = newCount > 0 && dialog.chkAddNew.checked();
    const std::string& group = dialog.comboNewGroup.text();
    choice.group = group == kDefaultGroup ? "" : group;
    for (int i = 0; i < dialog.lvwConflicts.rowCount(); ++i)
        choice.takeFiles.push_back(dialog.lvwConflicts.isChecked(i));
    return choice;
}

std::vector<Bookmark> applyPasswordImport(std::vector<Bookmark> vault, const PasswordPlan& plan,
                                          const PasswordImportChoice& choice) {
    for (const PasswordFill& f : plan.fills) {
        vault[f.bookmark].userName = f.row.userName;
        vault[f.bookmark].password = f.row.password;
    }
    for (std::size_t i = 0; i < plan.conflicts.size(); ++i) {
        // A conflict without an entry in takeFiles counts as unticked, so a short or empty vector
        // leaves the vault's own password in place.
        if (i >= choice.takeFiles.size() || !choice.takeFiles[i]) continue;
        const PasswordConflict& c = plan.conflicts[i];
        vault[c.bookmark].userName = c.row.userName;
        vault[c.bookmark].password = c.row.password;
    }
    if (choice.addNew)
        for (const PasswordRow& row : plan.newBookmarks) vault.push_back(bookmarkFromPasswordRow(row, choice.group));
    return vault;
}

} // namespace ql
