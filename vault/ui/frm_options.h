// The Options dialog. It is made once and keeps its controls' state between uses; the main window
// fills it, shows it and applies it.
#pragma once

#include <string>
#include <vector>

#include <vault/browsers/shortcut_text.h>
#include <vault/core/settings.h>

#include <platform/registry.h>
#include <platform/services.h>
#include <widgets/widgets.h>

namespace ql {

// What the dialog shows and what the user chose in it: the settings it owns and the start with Windows.
struct OptionsValues {
    VaultSettings settings;
    bool loadOnStartup = false;
};

class TfrmOptions : public ui::Form {
public:
    TfrmOptions(Registry& registry, FileSystem& files, ui::Dialogs& dialogs);

    ui::Picture imgLogo{"imgLogo"};
    ui::Label lblTitle{"lblTitle"};
    ui::Label lblUnhide{"lblUnhide"}, lblAddBkMk{"lblAddBkMk"};
    ui::HotKeyEdit hotkeyUnhide{"hotkeyUnhide"}, hotkeyAddBkMk{"hotkeyAddBkMk"};
    ui::CheckBox cbxLoadOnStartup{"cbxLoadOnStartup"}, cbxConfirmBkMkAdd{"cbxConfirmBkMkAdd"},
        cbxHideWhenOpenBkMk{"cbxHideWhenOpenBkMk"}, cbxShowTaskbarIcon{"cbxShowTaskbarIcon"},
        cbxRememberPassword{"cbxRememberPassword"}, cbxShowUserName{"cbxShowUserName"},
        cbxShowPasswords{"cbxShowPasswords"};
    ui::Label lblClipboardSeconds{"lblClipboardSeconds"}, lblSeconds{"lblSeconds"};
    ui::Edit edtClipboardSeconds{"edtClipboardSeconds"};
    ui::Label lblFontSize{"lblFontSize"};
    ui::ComboBox comboFontSize{"comboFontSize"};
    // The lock after a time without input: ticked, the minutes count.
    ui::CheckBox cbxIdleLock{"cbxIdleLock"};
    ui::Edit edtIdleMinutes{"edtIdleMinutes"};
    ui::Label lblIdleMinutes{"lblIdleMinutes"};
    ui::Label lblBrowser{"lblBrowser"}, lblIEFavorites{"lblIEFavorites"}, lblNSBkMks{"lblNSBkMks"};
    ui::Edit fileLUBrowser{"fileLUBrowser"}, folderLUIEFavorites{"folderLUIEFavorites"},
        folderLuNSBkMks{"folderLuNSBkMks"};
    ui::Button btnBrowser{"btnBrowser"}, btnIEFavorites{"btnIEFavorites"}, btnNSBkMks{"btnNSBkMks"};
    ui::Button btnChangePassword{"btnChangePassword"}, btnOK{"btnOK"}, btnCancel{"btnCancel"};
    ui::Label lblConnected{"lblConnected"}; // the browsers connected through the extension
    void setConnectedBrowsers(const std::vector<std::string>& browsers);

    // Set by the main window.
    std::function<void(int size)> onFontSize;
    std::function<void()> onChangePassword;
    std::function<void()> onOK; // before the dialog closes with OK

    // Puts the values into the controls; the browser box keeps its text when none is set.
    void setValues(const OptionsValues& values, const KeyNames& names);
    // The controls' values over base, for the settings the dialog does not show.
    [[nodiscard]] OptionsValues values(const VaultSettings& base, const KeyNames& names) const;

    void FormCreate();
    void FormShow();
    void comboFontSizeChange();
    void btnOKClick();
    // The seconds typed for clearing the clipboard, when they are a number within the range.
    [[nodiscard]] std::optional<unsigned> clipboardSeconds() const;

private:
    Registry& reg_;
    FileSystem& files_;
    ui::Dialogs& dialogs_;
};

} // namespace ql
