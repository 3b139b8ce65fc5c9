// The secrets of the selected bookmark: its user name or password copied to the clipboard for a
// while, its password shown for a few seconds while the list hides them; and the About box.
#include "frm_main.h"

#include <algorithm>

namespace ql {
namespace {

// Puts an item after the one named `after` in a menu (at its end when there is none).
ui::MenuItem& insertAfter(ui::MenuItem& menu, const std::string& after, std::string caption, std::string name,
                          std::function<void()> onClick, std::string shortcut) {
    auto item = std::make_unique<ui::MenuItem>(std::move(caption), std::move(name));
    item->onClick = std::move(onClick);
    item->shortcut = std::move(shortcut);
    auto& items = menu.items;
    // Looks at the direct children of this menu only, not at their submenus.
    auto at = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i->name == after; });
    // end() must not be advanced, so a missing name inserts at end() itself. insert returns an
    // iterator to a unique_ptr, hence the two dereferences; the item lives on the heap, so the
    // reference stays valid when the vector grows.
    return **items.insert(at == items.end() ? at : at + 1, std::move(item));
}

} // namespace

// Each insertion names the item put in just before it, which keeps the order user name, password,
// show; changing a name means changing the next call too. Run it once per form, since a second run
// would insert the items again.
void TfrmMain::buildSecrets() {
    if (ui::MenuItem* edit = menu.find("Edit4")) {
        insertAfter(
            *edit, "Paste1", "Copy &User Name", "CopyUserName1", [this] { CopyUserName1Click(); }, "Ctrl+B");
        insertAfter(
            *edit, "CopyUserName1", "Copy Pass&word", "CopyPassword1", [this] { CopyPassword1Click(); },
            "Ctrl+Shift+C");
        insertAfter(
            *edit, "CopyPassword1", "S&how Password", "ShowPassword1", [this] { ShowPassword1Click(); }, "Ctrl+H");
    }
    insertAfter(
        PopupMenu2, "PastePopup", "Copy &User Name", "CopyUserNamePopup", [this] { CopyUserName1Click(); }, "Ctrl+B");
    insertAfter(
        PopupMenu2, "CopyUserNamePopup", "Copy Pass&word", "CopyPasswordPopup", [this] { CopyPassword1Click(); },
        "Ctrl+Shift+C");
    insertAfter(
        PopupMenu2, "CopyPasswordPopup", "S&how Password", "ShowPasswordPopup", [this] { ShowPassword1Click(); },
        "Ctrl+H");
    if (ui::MenuItem* about = menu.find("About1")) {
        about->separator();
        about->add("About &Quillory...", "AboutQuillory1", [this] { AboutQuillory1Click(); });
    }
    menuChanged();

    // The reminder hands its text over to this form, so its copies follow the same time limit as
    // those from the menus.
    frmReminder.onCopy = [this](const std::string& text) {
        if (!copySecret(text))
            ui::showError(svc_.dialogs, "The clipboard is in use by another program. Please try again.");
    };
    // Fires once per reveal: the timer switches itself off before the row is masked again.
    tmrReveal.onTimer = [this] {
        tmrReveal.setEnabled(false);
        lvwBookmarks.setRevealed(std::nullopt);
    };
}

// The setting is in seconds and the guard takes milliseconds, so 15 becomes 15,000. False means
// that the text was not put on the clipboard; the callers report it.
bool TfrmMain::copySecret(const std::string& text) {
    return clipboardGuard_.put(text, settings.clipboardSeconds * 1000U);
}

void TfrmMain::copyField(bool password) {
    const int selected = lvwBookmarks.firstSelected();
    if (selected < 0) {
        svc_.dialogs.message(ui::MessageKind::Warning,
                             password ? "There is no bookmark selected to copy its password."
                                      : "There is no bookmark selected to copy its user name.",
                             ui::MessageButtons::Ok);
        return;
    }
    // The copy has to live to the end of the method, because `text` refers to one of its fields.
    const Bookmark b = bookmarkOf(lvwBookmarks.row(selected));
    const std::string& text = password ? b.password : b.userName;
    if (text.empty()) {
        ui::inform(svc_.dialogs,
                   password ? "The selected bookmark has no password." : "The selected bookmark has no user name.");
        return;
    }
    if (!copySecret(text)) ui::showError(svc_.dialogs, "The clipboard is in use by another program. Please try again.");
}

// Ends a running reveal first, so that no row stays readable under the new setting. Column 3,
// counted from 0, holds the passwords; -1 masks no column. The bookmark dialog gets the same
// choice.
void TfrmMain::applyPasswordMask() {
    tmrReveal.setEnabled(false);
    lvwBookmarks.setRevealed(std::nullopt);
    lvwBookmarks.setMaskedColumn(settings.showPasswords ? -1 : 3);
    frmAddWebSite.maskPassword = !settings.showPasswords;
}

void TfrmMain::ShowPassword1Click() {
    const int selected = lvwBookmarks.firstSelected();
    // Without a selected row, or with the passwords already readable, there is nothing to reveal.
    if (selected < 0 || lvwBookmarks.maskedColumn() < 0) return;
    lvwBookmarks.setRevealed(lvwBookmarks.row(selected));
    tmrReveal.setEnabled(false); // a second press shows it for the whole time again
    tmrReveal.setEnabled(true);
}

void TfrmMain::AboutQuillory1Click() {
    // Starts with a std::string so that the plus signs join text; two plain literals cannot be
    // added.
    ui::inform(svc_.dialogs, std::string("Quillory ") + kQuilloryVersion +
                                 "\r\rA bookmark vault by Korvath Software.\r\r" +
                                 "Program: " + svc_.app.programPath());
}

} // namespace ql
