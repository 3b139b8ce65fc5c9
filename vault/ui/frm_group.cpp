#include "frm_group.h"

namespace ql {
namespace {

void okAndCancel(ui::Form& form, ui::Button& ok, ui::Button& cancel, int top) {
    ok.setCaption("OK");
    ok.isDefault = true;
    ok.setBounds({124, top, 78, 27});
    ok.onClick = [&form] { form.modalResult = ui::ModalResult::Ok; };
    cancel.setCaption("Cancel");
    cancel.isCancel = true;
    cancel.setBounds({210, top, 78, 27});
    cancel.onClick = [&form] { form.modalResult = ui::ModalResult::Cancel; };
    form.add(ok);
    form.add(cancel);
}

} // namespace

TfrmGroup::TfrmGroup() : ui::Form("frmGroup") {
    setCaption("Add New Group");
    border = ui::BorderStyle::Dialog;
    centerOnShow = true;
    setBounds({0, 0, 310, 130});
    designClientWidth = 304;
    designClientHeight = 102;
    lblGroupName.setText("Group Name:");
    lblGroupName.setBounds({14, 18, 86, 18});
    edtGroupName.setBounds({104, 14, 184, 23});
    add(lblGroupName);
    add(edtGroupName);
    okAndCancel(*this, btnOK, btnCancel, 60);
    onShow = [this] {
        edtGroupName.setText("");
        setFocus(edtGroupName);
    };
}

TfrmRename::TfrmRename() : ui::Form("frmRename") {
    setCaption("Rename Group");
    border = ui::BorderStyle::Dialog;
    centerOnShow = true;
    setBounds({0, 0, 310, 160});
    designClientWidth = 304;
    designClientHeight = 132;
    lblOldName.setText("Old Name:");
    lblOldName.setBounds({14, 18, 86, 18});
    oldName.setBounds({104, 14, 184, 23});
    oldName.setEnabled(false);
    lblNewName.setText("New Name:");
    lblNewName.setBounds({14, 52, 86, 18});
    NewName.setBounds({104, 48, 184, 23});
    for (ui::Control* c : std::initializer_list<ui::Control*>{&lblOldName, &oldName, &lblNewName, &NewName}) add(*c);
    okAndCancel(*this, btnOK, btnCancel, 92);
    onShow = [this] {
        NewName.setText("");
        setFocus(NewName);
    };
}

} // namespace ql
