// Backup and restore of the whole vault: one file written beside the old one and put in its place,
// and a restore that shows what the backup holds and replaces the store in one committed save.
#include "frm_main.h"
#include "message_text.h"

#include "frm_restore.h"

#include <vault/core/backup.h>

#include <chrono>

namespace ql {
namespace {

// The open dialog of the restore uses this filter too; its second pair lets the user pick a backup
// under any other extension.
const char* const kBackupFilter = "Quillory Backups (*.qlbak)|*.qlbak|All Files (*.*)|*.*";

// With no separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes back
// whole; "C:\Backups\vault.qlbak" gives "vault.qlbak".
std::string lastName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

} // namespace

// Does nothing while the login panel shows. The save comes before the bytes are made, so a save
// that fails with anything but SaveBlocked leaves this handler before the chosen file is touched.
void TfrmMain::BackUpVault1Click() {
    if (pnlPassword.visible()) return;
    const std::optional<std::string> path = svc_.dialogs.saveFile({kBackupFilter, "qlbak", backupFileName_});
    if (!path) return;
    // Kept before the write, so the next dialog offers this path again even when the write fails.
    backupFileName_ = *path;
    try {
        savebookmarks(); // what the list shows is what the backup holds
    } catch (const SaveBlocked&) {
        // The store was not read whole in this run, so it is backed up as it is stored, whole.
    }
    // Whole seconds since 1970 in UTC; the time is passed in here, not read by the session.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    const std::string bytes = vault_.backup(static_cast<std::uint64_t>(now.count()));
    // The read-only test runs only after a failed replacement, to choose between the two messages.
    if (!svc_.folders.replaceFile(*path, bytes)) {
        ui::showError(svc_.dialogs, svc_.folders.readOnly(*path)
                                        ? "The backup was not written: " + *path + " is read-only."
                                        : "The backup could not be written to " + *path + ".");
        return;
    }
    ui::inform(svc_.dialogs, "Your vault was backed up to " + *path + ": " +
                                 counted(MainView.size(), "bookmark", "bookmarks") +
                                 ".\r\rThe backup opens only with the vault's password of today.");
}

// Every question comes before vault_.restore, so each return up to there leaves the lists, the
// settings and the store alone. After it, the window is rebuilt from what the restore loaded and
// from the settings read again.
void TfrmMain::RestoreVault1Click() {
    if (pnlPassword.visible()) return;
    const std::optional<std::string> path = svc_.dialogs.chooseFile(kBackupFilter, backupFileName_);
    if (!path) return;
    std::optional<std::string> bytes = svc_.folders.readFile(*path);
    if (!bytes) {
        ui::showError(svc_.dialogs, "The file " + *path + " could not be read. Nothing was changed.");
        return;
    }
    // Both are optionals because they are filled inside the try, where a BackupError can end the
    // work, and are still needed after it.
    std::optional<SealedBackup> backup;
    std::optional<VaultKey> key;
    try {
        backup.emplace(std::move(*bytes));
        // A wrong password gives an empty key and another round, without limit; Cancel leaves the
        // handler, and a BackupError ends the loop through the catch below.
        while (!key) {
            const std::optional<std::string> password = askBackupPassword(svc_.dialogs, lastName(*path));
            if (!password) return;
            key = backup->open(*password);
            if (!key) ui::showError(svc_.dialogs, "That is not the password of this backup.");
        }
    } catch (const BackupError& e) {
        ui::showError(svc_.dialogs, std::string(e.what()) + "\r\rNothing was changed.");
        return;
    }
    // Kept only now that the file has opened as a backup, so a refused file never becomes the next
    // suggestion.
    backupFileName_ = *path;
    const BackupSummary summary = summarize(backup->contents(), *key);
    std::string holds =
        counted(summary.bookmarks, "bookmark", "bookmarks") + " in " + counted(summary.groups, "group", "groups");
    // Added only for a count above zero, as in "2 bookmarks in 1 group, and 1 value it cannot
    // read".
    if (summary.unreadable) holds += ", and " + counted(summary.unreadable, "value", "values") + " it cannot read";
    const std::string when = backupTimeText(backup->contents().createdUtc);
    if (!ui::confirm(svc_.dialogs, "The backup of " + when + " holds " + holds +
                                       ".\r\rRestoring it replaces every bookmark, group and setting of your vault, "
                                       "and the vault's password becomes the backup's. Restore it now?"))
        return;

    VaultSession::Loaded loaded;
    try {
        // The key moves into the session here, so the local one must not be used afterwards.
        loaded = vault_.restore(backup->contents().store, std::move(*key));
    } catch (const std::exception& e) {
        // Whether the session is still loaded tells the two failures apart: loaded means the old
        // vault goes on. Either way the return below skips the rebuilding, as there are no loaded
        // lists to show.
        if (bookmarksLoaded()) {
            ui::showError(svc_.dialogs,
                          std::string(e.what()) + "\r\rThe vault could not be restored; it is as it was before.");
        } else {
            // Past the commit mark: the backup is the store, and the next start completes it.
            ui::showError(svc_.dialogs, std::string(e.what()) +
                                            "\r\rThe backup has taken the vault's place, but Quillory could not "
                                            "finish the restore: close Quillory and start it again. The vault's "
                                            "password is now the backup's.");
        }
        return;
    }

    // A search in force would keep the list on its matches and the selector greyed, so it ends
    // before the lists change.
    if (searching_) {
        edtSearch.setText("");
        searching_ = false;
        comboGroup.setEnabled(true);
    }
    // The master list and the group rows must be in place before comboGroupChange, which shows the
    // selected group from them; false keeps this change from being recorded as the last group.
    MainView.assign(std::move(loaded.bookmarks));
    comboGroup.setItems(std::move(loaded.groupRows));
    comboGroup.setItemIndex(lastusedgroup());
    comboGroupChange(false);
    // The restore replaced the stored settings as well, so the copies in memory are read again
    // before the font and the hot keys are set from them.
    settings = settingsStore_.readAll();
    listFontSize = settingsStore_.readFontSize();
    lvwBookmarks.setFont({"Arial", listFontSize, false, false});
    checkFontSizeItems();
    // The old registrations go first, or the shortcuts of the replaced settings would stay in
    // force beside the restored ones.
    unregisterHotKeys();
    registerHotKeys();
    ui::inform(svc_.dialogs, "Your vault was restored from the backup of " + when + ": " +
                                 counted(MainView.size(), "bookmark", "bookmarks") +
                                 ".\r\rThe vault's password is now the backup's password: use it from now on.");
}

} // namespace ql
