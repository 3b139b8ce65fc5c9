// The group dialogs: a new group's name, and a group's new name.
#pragma once

#include <widgets/widgets.h>

#include <optional>
#include <string>

namespace ql {

class TfrmGroup : public ui::Form {
public:
    TfrmGroup();
    ui::Label lblGroupName{"lblGroupName"};
    ui::Edit edtGroupName{"edtGroupName"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};
};

class TfrmRename : public ui::Form {
public:
    TfrmRename();
    ui::Label lblOldName{"lblOldName"}, lblNewName{"lblNewName"};
    ui::Edit oldName{"oldName"};
    ui::Edit NewName{"NewName"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};
};

// The name typed for a new group; nullopt on Cancel.
[[nodiscard]] std::optional<std::string> askGroupName(ui::Dialogs& dialogs, TfrmGroup& dialog);
// The new name typed for the group named old; nullopt on Cancel.
[[nodiscard]] std::optional<std::string> askGroupRename(ui::Dialogs& dialogs, TfrmRename& dialog,
                                                        const std::string& old);

} // namespace ql
