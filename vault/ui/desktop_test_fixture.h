// The main window logged in after a first run, for the tests of the desktop: hot keys, capture,
// opening bookmarks, the tray icon and the Options dialog.
#pragma once

#include "vault_test_fixture.h"

namespace ql {

class Desktop : public Vault {
protected:
    void SetUp() override {
        form = loggedInAfterFirstRun("secret1");
        ASSERT_TRUE(form->passwordEntered);
    }

    void show(const std::string& group) { form->comboGroup.itemIndexFromView(form->comboGroup.indexOf(group)); }

    void addGroup(const std::string& name) {
        std::vector<std::string> items = form->comboGroup.items();
        items.push_back(name);
        form->comboGroup.setItems(items);
    }

    void tick(std::vector<int> boxes, bool ok = true) {
        dialogs.modalScripts.push_back([boxes, ok](ui::Form& f) {
            auto& chooser = dynamic_cast<TfrmBoth&>(f);
            ui::CheckBox* all[] = {&chooser.CheckBox1, &chooser.CheckBox2, &chooser.CheckBox3};
            for (int b : boxes) all[b]->checkedFromView(true);
            (ok ? chooser.btnOK : chooser.btnCancel).click();
        });
    }

    std::vector<Bookmark> master() const { return form->masterBookmarks(); }

    std::unique_ptr<TfrmMain> form;
};

} // namespace ql
