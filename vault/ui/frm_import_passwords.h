// The dialog that brings a browser's password file into the vault: what the file adds, the group of
// the sites the vault lacks, and the bookmarks whose stored password differs from the file's.
#pragma once

#include <vault/passwords/password_merge.h>

#include <widgets/list_view.h>
#include <widgets/widgets.h>

#include <optional>
#include <string>
#include <vector>

namespace ql {

class TfrmImportPasswords : public ui::Form {
public:
    TfrmImportPasswords();
    ui::Label lblSummary{"lblSummary"};
    ui::CheckBox chkAddNew{"chkAddNew"};
    ui::ComboBox comboNewGroup{"comboNewGroup"};
    ui::Label lblConflicts{"lblConflicts"};
    ui::ListView lvwConflicts{"lvwConflicts"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};
};

struct PasswordImportChoice {
    bool addNew = false;         // the rows that match no bookmark become bookmarks
    std::string group;           // theirs; empty for "<Default>"
    std::vector<bool> takeFiles; // per conflict, in the plan's order: the file's user name and password win
};

// groups: the user's groups; shownGroup: the group on display, proposed for the new bookmarks when it
// is one of them. nullopt on Cancel.
[[nodiscard]] std::optional<PasswordImportChoice> askPasswordImport(ui::Dialogs& dialogs, TfrmImportPasswords& dialog,
                                                                    const PasswordPlan& plan,
                                                                    const std::vector<Bookmark>& vault,
                                                                    const std::vector<std::string>& groups,
                                                                    const std::string& shownGroup);

// The vault's bookmarks after the choice: fills and chosen conflicts changed in place, new ones at the end.
[[nodiscard]] std::vector<Bookmark> applyPasswordImport(std::vector<Bookmark> vault, const PasswordPlan& plan,
                                                        const PasswordImportChoice& choice);

} // namespace ql
