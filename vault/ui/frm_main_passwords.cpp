// The main window's password files: a browser's exported passwords brought into the vault, and the
// vault's passwords written as a file that the browsers import.
#include "frm_main.h"
#include "message_text.h"
#include <vault/passwords/password_csv.h>

#include <algorithm>

namespace ql {
namespace {

// Adds two items to the File menu and carries out both commands. The import reads and parses a
// chosen file, plans it against the vault, lets the user choose in a dialog, then applies the plan
// and saves, putting the old list back if the save fails. The export collects the bookmarks that
// have a user name or password, warns, and only then asks for a path and writes. Leaving a dialog
// without a choice ends either command with nothing changed.
const char* const kPasswordFiles = "Password Files (*.csv)|*.csv|All Files (*.*)|*.*";

} // namespace

void TfrmMain::buildPasswords() {
    // File: the two items and a separator after Options and Hide.
    ui::MenuItem* file = menu.find("File1");
    std::size_t at = 0;
    while (at < file->items.size() && file->items[at]->name != "Hide1") ++at;
    // If Hide is not found, this gives the end of the menu, and the rotate below then moves
    // nothing.
    at = std::min(at + 2, file->items.size()); // past Hide and its separator
    file->add("Import Pass&words...", "ImportPasswords1", [this] { ImportPasswords1Click(); });
    file->add("Export Passwo&rds...", "ExportPasswords1", [this] { ExportPasswords1Click(); });
    file->separator();
    // The three new entries were added at the end and move up to position at. With Options, Hide,
    // separator, Exit, at is 3, and Exit ends up after the new items and their separator. The 3
    // must match the number of entries added above.
    std::rotate(file->items.begin() + static_cast<std::ptrdiff_t>(at), file->items.end() - 3, file->items.end());
    menuChanged();
}

void TfrmMain::ImportPasswords1Click() {
    const std::optional<std::string> path = svc_.dialogs.chooseFile(kPasswordFiles, "");
    if (!path) return;
    const std::optional<std::string> bytes = svc_.folders.readFile(*path);
    if (!bytes) {
        ui::showError(svc_.dialogs, "The file " + *path + " could not be read.");
        return;
    }
    auto read = readPasswordCsv(*bytes);
    if (const auto* error = std::get_if<PasswordFileError>(&read)) {
        ui::showError(svc_.dialogs, error->message);
        return;
    }
    // A reference into read, which must live as long as rows is used.
    const std::vector<PasswordRow>& rows = std::get<std::vector<PasswordRow>>(read);
    const PasswordPlan plan = planPasswordImport(MainView.all(), rows);
    if (plan.fills.empty() && plan.conflicts.empty() && plan.newBookmarks.empty()) {
        ui::inform(svc_.dialogs, rows.empty() ? "The file " + *path + " holds no passwords."
                                              : "Every password of the file is in the vault already.");
        return;
    }
    // Leaves out the two built-in entries, <Default> and <All>. The min keeps the start within the
    // list when it has fewer than two.
    const std::vector<std::string> groups(comboGroup.items().begin() + std::min(2, comboGroup.itemCount()),
                                          comboGroup.items().end());
    const std::optional<PasswordImportChoice> choice =
        askPasswordImport(svc_.dialogs, frmImportPasswords, plan, MainView.all(), groups, comboGroup.text());
    if (!choice) return;

    std::size_t replaced = 0;
    for (bool take : choice->takeFiles) replaced += take ? 1 : 0;
    const std::size_t added = choice->addNew ? plan.newBookmarks.size() : 0;
    // The user confirmed but took nothing, for instance with no conflict ticked and the adding
    // turned off: no save and no message.
    if (plan.fills.empty() && replaced == 0 && added == 0) return;

    // A full copy, since the list is changed before the save and must be put back whole if that
    // throws.
    const std::vector<Bookmark> before = MainView.all();
    MainView.assign(applyPasswordImport(before, plan, *choice));
    try {
        const ui::BusyCursor busy(svc_.app);
        savebookmarks();
    } catch (const std::exception& e) {
        MainView.assign(before); // the vault stays as it is stored
        // Fills the list on display again from the restored bookmarks.
        comboGroupChange(false);
        ui::showError(svc_.dialogs, std::string(e.what()) + "\r\rNo password was imported.");
        return;
    }
    comboGroupChange(false);
    std::string notice = "Passwords imported: " + counted(plan.fills.size() + replaced, "bookmark", "bookmarks") +
                         " updated, " + counted(added, "bookmark", "bookmarks") + " added.";
    ui::inform(svc_.dialogs, notice);
}

void TfrmMain::ExportPasswords1Click() {
    std::vector<PasswordRow> rows;
    for (const Bookmark& b : MainView.all())
        if (!b.userName.empty() || !b.password.empty()) rows.push_back(passwordRowOf(b));
    if (rows.empty()) {
        ui::inform(svc_.dialogs,
                   "No bookmark of the vault holds a user name or password, so there is nothing to export.");
        return;
    }
    // Asked before the path, so a No never opens the save dialog.
    if (!ui::confirm(svc_.dialogs, "The file will hold the user names and passwords of " +
                                       counted(rows.size(), "bookmark", "bookmarks") +
                                       " in plain text, readable by anyone who can open it. Delete it once a "
                                       "browser has imported it.\r\rExport the passwords?"))
        return;
    const std::optional<std::string> path = svc_.dialogs.saveFile({kPasswordFiles, "csv", "passwords.csv"});
    if (!path) return;
    if (!svc_.folders.replaceFile(*path, writePasswordCsv(rows))) {
        ui::showError(svc_.dialogs, notReplaced(svc_.folders, "The file ", *path));
        return;
    }
    ui::inform(svc_.dialogs, "The passwords have been saved as " + *path + ".");
}

} // namespace ql
