// The group dialogs: a new group's name, and a group's new name.
#pragma once

#include <widgets/widgets.h>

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

} // namespace ql
