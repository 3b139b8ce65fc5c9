/*
 * Builds the options dialog, fills it from the settings and gives the edited settings back.
 * setValues puts the settings into the controls, btnOKClick checks what was typed and calls onOK,
 * and values reads the controls on top of a base. values reports no bad input but falls back to
 * other values, so it should be read once the checks have passed. A font size goes out through
 * onFontSize as soon as it is picked, so Cancel does not take it back. The registry is read here
 * for the browser proposal and the font size; storing is left to the callbacks.
 */
#include "frm_options.h"

#include <vault/browsers/browser_path.h>
#include <vault/core/store.h>

#include <charconv>

namespace ql {
namespace {

constexpr unsigned kMostIdleMinutes = 1440; // a day
// Wide enough for the check boxes in two columns and each picker on one line, narrow enough to be twice
// as wide on a screen of 1366 at twice the scale.
constexpr int kOptionsWidth = 640;

// The idle lock's minutes as typed: a whole number from 1 to a day's.
std::optional<unsigned> idleMinutes(const std::string& text) {
    unsigned minutes = 0;
    // from_chars accepts neither spaces nor a sign and stops at the first character that is no
    // digit, so end must reach the end of the text. "15" gives 15, "15m" stops at the m and is
    // refused, and a number too large for unsigned comes back as an error in ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), minutes);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (minutes < 1 || minutes > kMostIdleMinutes) return std::nullopt;
    return minutes;
}

} // namespace

// Rows are laid out from the top down with a running top: each block places its controls and then
// moves top past them. Changing the height of one row shifts all that follows, including the
// buttons and the height of the dialog.
TfrmOptions::TfrmOptions(Registry& registry, FileSystem& files, ui::Dialogs& dialogs)
    : ui::Form("frmOptions"), reg_(registry), files_(files), dialogs_(dialogs) {

    imgLogo.setBounds({20, 8, 32, 32});
    add(imgLogo);
    lblTitle.setText("Quillory Configuration");
    lblTitle.setFont({"", 14, true, false});
    lblTitle.align = ui::Align::Center;
    // The bounds span the whole width, so centring the text in the label centres it in the dialog.
    lblTitle.setBounds({0, 10, kOptionsWidth, 28});
    add(lblTitle);

    int top = 52;
    for (auto [label, text, edit] : {std::tuple{&lblUnhide, "Hot Key to &Unhide:", &hotkeyUnhide},
                                     std::tuple{&lblAddBkMk, "Hot Key to Add &Bookmark:", &hotkeyAddBkMk}}) {
        label->setText(text);
        label->mnemonic = true;
        label->setBounds({20, top + 3, 180, 18});
        edit->setBounds({210, top, 180, 23});
        add(*label);
        add(*edit);
        top += 32;
    }
    top += 4;
    int column = 0;
    for (auto [box, text] : {std::pair{&cbxLoadOnStartup, "Automatically start when Windows loads:"},
                             std::pair{&cbxConfirmBkMkAdd, "Show confirmation when a bookmark is added"},
                             std::pair{&cbxHideWhenOpenBkMk, "Automatically hide after opening bookmark"},
                             std::pair{&cbxShowTaskbarIcon, "Show Icon on Windows Taskbar"},
                             std::pair{&cbxRememberPassword, "Remember Password for current session "},
                             std::pair{&cbxShowUserName, "Show User Name/Password when opening site"},
                             std::pair{&cbxShowPasswords, "Show pass&words in the list"}}) {
        // Two columns: the first four down the left, the rest down the right.
        const int row = column < 4 ? column : column - 4;
        box->setCaption(text);
        box->setBounds({column < 4 ? 20 : 326, top + row * 26, 296, 22});
        add(*box);
        ++column;
    }
    // Seven boxes make rows of four and three, so the left column sets the height: from 120 the
    // rows stand at 120, 146, 172 and 198, and top becomes 224. An eighth box still fits on the
    // right; a ninth would overlap the next row unless this factor grows.
    top += 4 * 26;
    lblClipboardSeconds.setText("&Clear copied passwords from the clipboard after");
    lblClipboardSeconds.mnemonic = true;
    lblClipboardSeconds.setBounds({20, top + 5, 300, 18});
    edtClipboardSeconds.setBounds({324, top + 2, 50, 23});
    lblSeconds.setText("seconds");
    lblSeconds.setBounds({382, top + 5, 100, 18});
    add(lblClipboardSeconds);
    add(edtClipboardSeconds);
    add(lblSeconds);
    top += 30;
    top += 6;
    lblFontSize.setText("&Font size used for the bookmarks list");
    lblFontSize.mnemonic = true;
    lblFontSize.setBounds({20, top + 3, 250, 18});
    comboFontSize.editable = false;
    // Each item must be a plain number, because comboFontSizeChange passes its text to std::stoi.
    comboFontSize.setItems({"8", "10", "12"});
    comboFontSize.setBounds({280, top, 70, 23});
    comboFontSize.onChange = [this] { comboFontSizeChange(); };
    add(lblFontSize);
    add(comboFontSize);
    top += 32;

    cbxIdleLock.setCaption("Lock after no input to the computer for");
    cbxIdleLock.setBounds({20, top, 254, 22});
    cbxIdleLock.onClick = [this] { edtIdleMinutes.setEnabled(cbxIdleLock.checked()); };
    edtIdleMinutes.setBounds({280, top, 50, 23});
    lblIdleMinutes.setText("minutes");
    lblIdleMinutes.setBounds({338, top + 3, 150, 18});
    add(cbxIdleLock);
    add(edtIdleMinutes);
    add(lblIdleMinutes);
    top += 36;

    // Groups one picker row by reference, so that the loop can set up label, field and button
    // together. folder chooses between the folder dialog and the file dialog.
    struct Picker {
        ui::Label& label;
        const char* text;
        ui::Edit& edit;
        ui::Button& button;
        bool folder;
    };
    for (const Picker& p :
         {Picker{lblBrowser, "B&rowser used to open non-AOL bookmarks:", fileLUBrowser, btnBrowser, false},
          Picker{lblIEFavorites, "Location of &Internet Explorer Favorites:", folderLUIEFavorites, btnIEFavorites,
                 true},
          Picker{lblNSBkMks, "Location of &Netscape Bookmarks:", folderLuNSBkMks, btnNSBkMks, true}}) {
        p.label.setText(p.text);
        p.label.mnemonic = true;
        p.label.setBounds({20, top + 3, 226, 18});
        p.edit.setBounds({250, top, 340, 23});
        p.button.setCaption("...");
        p.button.setBounds({596, top - 1, 32, 25});
        // p refers into the loop's temporary list, which is gone when a button is clicked. The
        // handler therefore holds copies and a pointer to the edit, a member that lives as long as
        // the dialog.
        ui::Edit* edit = &p.edit;
        const bool folder = p.folder;
        std::string title; // the label without its mnemonic mark and colon
        // "Location of &Netscape Bookmarks:" becomes "Location of Netscape Bookmarks", the title
        // of the folder dialog.
        for (const char* c = p.text; *c; ++c)
            if (*c != '&') title += *c;
        if (!title.empty() && title.back() == ':') title.pop_back();
        p.button.onClick = [this, edit, folder, title] {
            std::optional<std::string> chosen = folder ? dialogs_.chooseFolder(title, edit->text())
                                                       : dialogs_.chooseFile("Executable Files|*.exe", edit->text());
            // An empty optional means that nothing was chosen, and the field then keeps its text.
            if (chosen) edit->setText(folder ? SettingsStore::withTrailingBackslash(*chosen) : *chosen);
        };
        // kNotFound marks a folder that is not known yet; FormShow looks for the Netscape folder
        // while that field still holds it.
        if (p.folder) p.edit.setText(kNotFound);
        add(p.label);
        add(p.edit);
        add(p.button);
        top += 32;
    }

    lblConnected.setBounds({20, top + 4, 600, 18});
    add(lblConnected);
    setConnectedBrowsers({});
    top += 26;

    // The buttons close the dialog, which is as high as its rows.
    const int buttonsTop = top + 8;
    // The height can be set only now that all rows are placed: the buttons start at 458, and 42
    // more give 500, which leaves 14 below buttons 28 high.
    makeDialog("Options", kOptionsWidth, buttonsTop + 42, ui::BorderStyle::DialogWithClose);
    btnChangePassword.setCaption("Change Password");
    btnChangePassword.setBounds({20, buttonsTop, 130, 28});
    btnChangePassword.onClick = [this] {
        // The callback is tested at the click, so the owner may set it at any time after
        // construction; unset, the button does nothing.
        if (onChangePassword) onChangePassword();
    };
    btnOK.setCaption("OK");
    btnOK.isDefault = true;
    // OK runs from 456 to 534 and Cancel from 542 to 620. That leaves 8 between them and a right
    // margin of 20, equal to the left one.
    btnOK.setBounds({kOptionsWidth - 184, buttonsTop, 78, 28});
    btnOK.onClick = [this] { btnOKClick(); };
    btnCancel.setCaption("Cancel");
    btnCancel.isCancel = true;
    btnCancel.setBounds({kOptionsWidth - 98, buttonsTop, 78, 28});
    btnCancel.onClick = [this] { modalResult = ui::ModalResult::Cancel; };
    add(btnChangePassword);
    add(btnOK);
    add(btnCancel);
    onShow = [this] { FormShow(); };
    FormCreate();
}

// The browser proposal: the stored program, or the program that opens web pages.
void TfrmOptions::FormCreate() {
    // A program already in the field is not replaced by a proposal.
    if (!fileLUBrowser.text().empty()) return;
    std::string browser;
    if (auto vault = reg_.openKey(RootKey::CurrentUser, kVaultKey, false))
        browser = vault->readString("DefBrowser").value_or("");
    // Reached when the vault key is missing as well as when its value is missing or empty. The
    // empty name reads the key's default value, a command line rather than a bare path, hence
    // browserProgramPath below.
    if (browser.empty())
        if (auto command = reg_.openKey(RootKey::ClassesRoot, "htmlfile\\shell\\open\\Command", false))
            browser = command->readString("").value_or("");
    fileLUBrowser.setText(browserProgramPath(browser));
}

void TfrmOptions::FormShow() {
    // Read again at each showing, because the main window's menu can change the size too. A stored
    // size outside the list, such as 14, has no index and leaves the selection as it was.
    const int size = SettingsStore(reg_, files_).readFontSize();
    if (int index = comboFontSize.indexOf(std::to_string(size)); index >= 0) comboFontSize.setItemIndex(index);
    if (folderLuNSBkMks.text().empty()) folderLuNSBkMks.setText(kNotFound);
    if (folderLuNSBkMks.text() == kNotFound) {
        // The loop does not stop at the first match, so Users50 wins when both folders exist. A
        // folder that the user has set never gets here.
        for (const char* candidate : {"C:\\Program Files\\Netscape\\Users", "C:\\Program Files\\Netscape\\Users50"})
            if (files_.folderExists(candidate)) folderLuNSBkMks.setText(candidate);
    }
    // Not in a hot-key field, where the first Alt and letter typed (meant for a label) would become the key.
    setFocus(cbxLoadOnStartup);
}

// Fills all controls from v. Calling it again replaces what was typed, except for the browser when
// the settings name none.
void TfrmOptions::setValues(const OptionsValues& v, const KeyNames& names) {
    const VaultSettings& s = v.settings;
    cbxLoadOnStartup.setChecked(v.loadOnStartup);
    cbxConfirmBkMkAdd.setChecked(s.messages);
    cbxShowTaskbarIcon.setChecked(s.icon);
    cbxRememberPassword.setChecked(s.keepPass);
    cbxShowUserName.setChecked(s.showUser);
    cbxHideWhenOpenBkMk.setChecked(s.autoHide);
    cbxShowPasswords.setChecked(s.showPasswords);
    edtClipboardSeconds.setText(std::to_string(s.clipboardSeconds));
    cbxIdleLock.setChecked(s.idleLockMinutes > 0);
    // Zero minutes means that the idle lock is off. The field then shows kIdleLockProposal, greyed
    // out, so ticking the box starts from a usable number instead of 0.
    edtIdleMinutes.setText(std::to_string(s.idleLockMinutes > 0 ? s.idleLockMinutes : kIdleLockProposal));
    edtIdleMinutes.setEnabled(s.idleLockMinutes > 0);
    for (auto [edit, text] : {std::pair{&hotkeyUnhide, s.activateKey}, std::pair{&hotkeyAddBkMk, s.favoriteKey}}) {
        const Shortcut key = parseShortcut(text, names);
        edit->setHotKey(key.key, key.modifiers);
    }
    // An empty setting leaves the proposal of FormCreate in the field.
    if (!s.defBrowser.empty()) fileLUBrowser.setText(s.defBrowser);
    folderLUIEFavorites.setText(s.ieFolder);
    folderLuNSBkMks.setText(s.netscapeFolder);
}

OptionsValues TfrmOptions::values(const VaultSettings& base, const KeyNames& names) const {
    // Starting from base carries over the settings that have no control in this dialog.
    OptionsValues v{base, cbxLoadOnStartup.checked()};
    VaultSettings& s = v.settings;
    s.activateKey = shortcutText(Shortcut{hotkeyUnhide.key(), hotkeyUnhide.modifiers()}, names);
    s.favoriteKey = shortcutText(Shortcut{hotkeyAddBkMk.key(), hotkeyAddBkMk.modifiers()}, names);
    s.defBrowser = fileLUBrowser.text();
    s.ieFolder = SettingsStore::withTrailingBackslash(folderLUIEFavorites.text());
    s.netscapeFolder = SettingsStore::withTrailingBackslash(folderLuNSBkMks.text());
    s.messages = cbxConfirmBkMkAdd.checked();
    s.autoHide = cbxHideWhenOpenBkMk.checked();
    s.icon = cbxShowTaskbarIcon.checked();
    s.keepPass = cbxRememberPassword.checked();
    s.showUser = cbxShowUserName.checked();
    s.showPasswords = cbxShowPasswords.checked();
    // Text that does not pass keeps the seconds of base, while bad minutes below turn the idle
    // lock off. After the checks of btnOKClick neither fallback is reached.
    if (const std::optional<unsigned> seconds = clipboardSeconds()) s.clipboardSeconds = *seconds;
    s.idleLockMinutes = cbxIdleLock.checked() ? idleMinutes(edtIdleMinutes.text()).value_or(0) : 0;
    return v;
}

void TfrmOptions::comboFontSizeChange() {
    const int index = comboFontSize.itemIndex();
    // An index below zero means that no item is selected, and indexing the items with it would go
    // out of range.
    if (index >= 0 && onFontSize) onFontSize(std::stoi(comboFontSize.items()[static_cast<std::size_t>(index)]));
}

// The checks run in order and stop at the first failure: one message, the focus on the field
// concerned, and a return before onOK, with modalResult untouched so that the dialog stays open.
void TfrmOptions::btnOKClick() {
    // Hidden, the vault comes back only through the unhide key or the icon.
    if (hotkeyUnhide.key() == 0 && !cbxShowTaskbarIcon.checked()) {
        ui::showError(dialogs_,
                      "Without a hot key to unhide and without the icon on the taskbar, Quillory could not "
                      "be shown again once it is hidden.\r\rPlease choose a hot key to unhide, or tick \"Show "
                      "Icon on Windows Taskbar\".");
        setFocus(hotkeyUnhide);
        return;
    }
    // A global hot key takes its keys from every program: a bare key or one modifier with a letter would
    // leave the user unable to type it anywhere else.
    for (auto [field, name] :
         {std::pair{&hotkeyUnhide, "Hot Key to Unhide"}, std::pair{&hotkeyAddBkMk, "Hot Key to Add Bookmark"}}) {
        // A field without a key passes, so the bookmark hot key may be left out. For the unhide
        // key, the check above has already made sure that the taskbar icon is there instead.
        if (field->key() == 0 || leavesKeysFree({field->key(), field->modifiers()})) continue;
        ui::showError(dialogs_, std::string("The ") + name +
                                    " would take keys that other programs and typing need.\r\rPlease choose two "
                                    "or more of Ctrl, Alt and Shift with a key (such as Ctrl+Alt+P), or a function "
                                    "key with at least one of them (such as Ctrl+F9).");
        setFocus(*field);
        return;
    }
    if (!clipboardSeconds()) {
        ui::showError(dialogs_, "Please type the number of seconds after which Quillory clears what it copied, from " +
                                    std::to_string(kClipboardSecondsMin) + " to " +
                                    std::to_string(kClipboardSecondsMax) + ".");
        setFocus(edtClipboardSeconds);
        return;
    }
    // The minutes are checked only while the box is ticked; otherwise leftover text in a disabled
    // field would block OK.
    if (cbxIdleLock.checked() && !idleMinutes(edtIdleMinutes.text())) {
        ui::showError(dialogs_, "Please enter the minutes without input after which Quillory locks: a whole "
                                "number from 1 to " +
                                    std::to_string(kMostIdleMinutes) + ".");
        setFocus(edtIdleMinutes);
        return;
    }
    // Done before onOK, so that whoever reads the values there finds the marker and not an empty
    // path.
    for (ui::Edit* folder : {&folderLUIEFavorites, &folderLuNSBkMks})
        if (folder->text().empty()) folder->setText(kNotFound);
    if (onOK) onOK();
    // Set after onOK has returned: if onOK throws, for instance on a failed save, the dialog does
    // not end with Ok.
    modalResult = ui::ModalResult::Ok;
}

std::optional<unsigned> TfrmOptions::clipboardSeconds() const {
    const std::string& text = edtClipboardSeconds.text();
    // The digit test keeps out signs and spaces, which std::stoul would accept, and the limit of
    // three characters keeps it from overflowing. "007" passes as 7 and then meets the range
    // check; "1000" is refused by its length.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const auto seconds = static_cast<unsigned>(std::stoul(text));
    if (seconds < kClipboardSecondsMin || seconds > kClipboardSecondsMax) return std::nullopt;
    return seconds;
}

// The line is rebuilt from scratch at each call, so the latest list replaces the earlier one. Two
// names A and B give "Connected browsers: A, B".
void TfrmOptions::setConnectedBrowsers(const std::vector<std::string>& browsers) {
    std::string text = "Connected browsers: ";
    if (browsers.empty()) text += "none (add the Quillory extension to your browser; see Help)";
    for (std::size_t i = 0; i < browsers.size(); ++i) text += (i > 0 ? ", " : "") + browsers[i];
    lblConnected.setText(text);
}

} // namespace ql
