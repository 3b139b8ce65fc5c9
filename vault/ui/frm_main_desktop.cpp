// The vault on the desktop: the global hot keys, the notification-area icon, capture of the
// browser's current page, opening bookmarks with the reminder, and the Options dialog.
#include "frm_main.h"

#include "frm_password.h"
#include "launch.h"
#include "reply_parser.h"

#include <cctype>

namespace ql {
namespace {

const char* const kTopic = "WWW_GetWindowInfo";
const char* const kItem = "0xFFFFFFFF"; // the browser's window that is in front
constexpr unsigned kDdeTimeoutMs = 10000;

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

void TfrmMain::buildDesktop() {
    PopupMenu1.add("&Open", "Activate1", [this] { Activate1Click(); });
    PopupMenu1.add("&Add Bookmark", "AddBookmark1", [this] { AddBookmark1Click(); });
    PopupMenu1.add("&Quit", "Quit1", [this] { Quit1Click(); });
    KVTrayIcon.popupMenu = &PopupMenu1;
    KVTrayIcon.onDblClick = [this] { KVTrayIconDblClick(); };
    onHotKey = [this](int id) { WMHotKey(id); };

    frmOptions.onFontSize = [this](int size) { setListFontSize(size); };
    frmOptions.onChangePassword = [this] {
        std::optional<std::string> password = askNewPassword(svc_.dialogs);
        if (!password) return;
        changePassword(*password);
        ui::inform(svc_.dialogs, "New password successfully entered. Your bookmarks are now encrypted with the new "
                                 "password.");
    };
    frmOptions.onOK = [this] {
        settings.defBrowser = frmOptions.fileLUBrowser.text();
        settings.ieFolder = frmOptions.folderLUIEFavorites.text();
        settings.netscapeFolder = frmOptions.folderLuNSBkMks.text();
        savebookmarks();
    };
}

void TfrmMain::registerHotKey(int id, const std::string& text) {
    const Shortcut s = parseShortcut(text, svc_.keyNames);
    const unsigned modifiers = (s.shift ? ui::ModShift : 0) | (s.ctrl ? ui::ModCtrl : 0) | (s.alt ? ui::ModAlt : 0);
    (void)svc_.app.registerHotKey(id, s.key, modifiers); // a key that another program holds does nothing
}

void TfrmMain::reregisterHotKey(int id, const std::string& oldText, const std::string& newText) {
    if (oldText == newText) return;
    svc_.app.unregisterHotKey(id);
    registerHotKey(id, newText);
}

// Showing from the hot key or the icon: locked, unless the password is remembered for the run.
void TfrmMain::Activate1Click() {
    showloginpanel();
    show();
    svc_.app.restore();
    svc_.app.bringToFront();
}

void TfrmMain::WMHotKey(int id) {
    if (id == 0) {
        if (visible()) {
            btnHideClick();
        } else {
            showloginpanel();
            show();
            svc_.app.bringToFront();
        }
        return;
    }
    if (!bookmarksLoaded) {
        svc_.dialogs.message(ui::MessageKind::Warning,
                             "You have not entered your password.\rYou must first enter the password before adding new "
                             "bookmark.\rClick OK and enter your password.",
                             ui::MessageButtons::Ok);
        Activate1Click();
        return;
    }
    capture();
}

void TfrmMain::capture() {
    struct Source {
        const char* name;   // DDE service, or empty for the AOL window scan
        const char* failure;
        std::optional<PageReply> page;
        ui::CheckBox* box;
    };
    Source sources[] = {{"Netscape", "Failure during DDE linkage with Netscape", std::nullopt, &frmBoth.CheckBox1},
                        {"IExplore", "Failure during DDE linkage with Internet Explorer", std::nullopt, &frmBoth.CheckBox2},
                        {"", "", std::nullopt, &frmBoth.CheckBox3}};
    for (Source& s : {std::ref(sources[0]), std::ref(sources[1])}) {
        DdeClient::Reply reply = svc_.dde.request(s.name, kTopic, kItem, kDdeTimeoutMs);
        if (reply.failed)
            svc_.dialogs.message(ui::MessageKind::Plain, s.failure, ui::MessageButtons::Ok);
        else if (reply.data)
            s.page = pageFromReply(*reply.data);
    }

    // The AOL client shows its address in the child window after "Keyword", or after the first web address.
    AOLAddress.clear();
    AOLTakeNext = false;
    for (const std::string& caption : svc_.windows.topLevelCaptions()) {
        if (caption != "America Online" && caption != "America  Online") continue;
        svc_.windows.forEachChildText(caption, [this](const std::string& text) {
            if (AOLTakeNext) {
                AOLAddress = text;
                AOLTakeNext = false;
                return false;
            }
            if (text == "Keyword" || text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0) AOLTakeNext = true;
            return true;
        });
        break;
    }
    if (!AOLAddress.empty()) sources[2].page = PageReply{AOLAddress, AOLAddress};

    int withPage = 0;
    for (const Source& s : sources) withPage += s.page.has_value();
    std::vector<bool> chosen(3, true);
    if (withPage >= 2) {
        for (Source& s : sources) {
            s.box->setChecked(false);
            s.box->setVisible(false);
            if (s.page) {
                s.box->setCaption(s.page->address);
                s.box->setVisible(true);
            }
        }
        if (svc_.dialogs.showModal(frmBoth) != ui::ModalResult::Ok) return;
        for (int i = 0; i < 3; ++i) chosen[static_cast<std::size_t>(i)] = sources[i].box->checked();
    }

    for (int i = 0; i < 3; ++i) {
        const Source& s = sources[i];
        if (!s.page || !chosen[static_cast<std::size_t>(i)]) continue;
        bool present = false;
        for (int r = 0; r < lvwBookmarks.rowCount() && !present; ++r)
            present = sameIgnoringCase(lvwBookmarks.row(r)[0], s.page->address);
        if (present) {
            svc_.app.bringToFront();
            ui::inform(svc_.dialogs, "This bookmark is already in your Quillory list.");
        } else {
            if (settings.messages) {
                svc_.app.bringToFront();
                ui::inform(svc_.dialogs, s.page->address + " has been added to your Quillory.");
            }
            const Bookmark added{s.page->address, s.page->title, "", "",
                                 comboGroup.itemIndex() == 1 ? std::string() : comboGroup.text()};
            // The visible row is the master row's copy, group included, so that editing or
            // removing it finds its master row.
            MainView.addRow(rowOf(added));
            showAdded({lvwBookmarks.addRow(rowOf(added))});
            saveAddedBookmark(added);
        }
        svc_.app.beep();
    }
}

void TfrmMain::lvwBookmarksDblClick() {
    const int selected = lvwBookmarks.firstSelected();
    if (selected >= 0) {
        const Bookmark b = bookmarkOf(lvwBookmarks.row(selected));
        // Bookmarks come from files that others wrote: anything but a web address is opened only when confirmed.
        if (isWebAddress(b.site) ||
            ui::confirm(svc_.dialogs, "This bookmark does not hold a web address:\r\r" + b.site +
                                          "\r\rOpening it may start a program or open a file on this computer. Are "
                                          "you sure that you want to open it?")) {
            if (settings.showUser && !b.userName.empty()) {
                frmReminder.edtUserName.setText(b.userName);
                frmReminder.edtPassword.setText(b.password);
                frmReminder.show();
                btnHideClick();
            }
            openAddress(b.site);
        }
    }
    if (settings.autoHide) btnHideClick();
}

void TfrmMain::openAddress(const std::string& address) {
    // The address goes to a chosen browser as one argument, so that it cannot add arguments of its own.
    if (!settings.defBrowser.empty())
        (void)svc_.shell.open(settings.defBrowser, quoteArgument(address), "");
    else
        (void)svc_.shell.open(address, "", "");
}

void TfrmMain::btnOptionsClick() {
    if (frmOptions.cbxLoadOnStartup.checked()) settingsStore_.writeStartupCommand(svc_.app.programPath());
    frmOptions.cbxLoadOnStartup.setChecked(!settingsStore_.readStartupCommand().empty());
    const VaultSettings stored = settingsStore_.readAll();
    frmOptions.cbxConfirmBkMkAdd.setChecked(stored.messages);
    const std::string oldUnhide = stored.activateKey, oldAdd = stored.favoriteKey;
    frmOptions.cbxShowTaskbarIcon.setChecked(KVTrayIcon.active());
    frmOptions.cbxRememberPassword.setChecked(settings.keepPass);
    frmOptions.cbxShowUserName.setChecked(settings.showUser);
    frmOptions.cbxHideWhenOpenBkMk.setChecked(settings.autoHide);
    for (auto [edit, text] : {std::pair{&frmOptions.hotkeyUnhide, oldUnhide}, std::pair{&frmOptions.hotkeyAddBkMk, oldAdd}}) {
        const Shortcut s = parseShortcut(text, svc_.keyNames);
        edit->setHotKey(s.key, (s.shift ? ui::ModShift : 0) | (s.ctrl ? ui::ModCtrl : 0) | (s.alt ? ui::ModAlt : 0));
    }
    if (!settings.defBrowser.empty()) frmOptions.fileLUBrowser.setText(settings.defBrowser);
    frmOptions.folderLUIEFavorites.setText(settings.ieFolder);
    frmOptions.folderLuNSBkMks.setText(settings.netscapeFolder);
    const int fontBefore = settingsStore_.readFontSize();

    if (svc_.dialogs.showModal(frmOptions) == ui::ModalResult::Ok) applyOptions(oldUnhide, oldAdd);

    if (frmOptions.cbxLoadOnStartup.checked())
        settingsStore_.writeStartupCommand(svc_.app.programPath());
    else
        settingsStore_.removeStartupCommand();
    if (settingsStore_.readFontSize() != fontBefore) {
        listFontSize = settingsStore_.readFontSize();
        checkFontSizeItems();
    }
}

void TfrmMain::applyOptions(const std::string& oldUnhide, const std::string& oldAdd) {
    auto text = [this](const ui::HotKeyEdit& edit) {
        const unsigned m = edit.modifiers();
        return shortcutText(Shortcut{edit.key(), (m & ui::ModShift) != 0, (m & ui::ModCtrl) != 0, (m & ui::ModAlt) != 0},
                            svc_.keyNames);
    };
    const std::string newUnhide = text(frmOptions.hotkeyUnhide), newAdd = text(frmOptions.hotkeyAddBkMk);
    reregisterHotKey(0, oldUnhide, newUnhide);
    reregisterHotKey(1, oldAdd, newAdd);
    // A new password was already written with the whole store under its key when it was chosen.
    settings.activateKey = newUnhide;
    settings.favoriteKey = newAdd;
    settings.defBrowser = frmOptions.fileLUBrowser.text();
    settings.ieFolder = SettingsStore::withTrailingBackslash(frmOptions.folderLUIEFavorites.text());
    settings.netscapeFolder = SettingsStore::withTrailingBackslash(frmOptions.folderLuNSBkMks.text());
    settings.messages = frmOptions.cbxConfirmBkMkAdd.checked();
    settings.autoHide = frmOptions.cbxHideWhenOpenBkMk.checked();
    settings.icon = frmOptions.cbxShowTaskbarIcon.checked();
    settings.keepPass = frmOptions.cbxRememberPassword.checked();
    settings.showUser = frmOptions.cbxShowUserName.checked();
    settingsStore_.writeAll(settings);
    KVTrayIcon.setActive(settings.icon);
}

} // namespace ql
