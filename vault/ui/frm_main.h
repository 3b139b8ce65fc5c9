// The main window: the login panel, the full view with its lists and menus, start-up, login,
// lock and closing. Written once against the widget models; the Win32 backend only draws it.
#pragma once

#include "frm_add_web_site.h"
#include "frm_desktop_dialogs.h"
#include "frm_export_netscape.h"
#include "frm_group.h"
#include "frm_import.h"
#include "frm_import_passwords.h"
#include "frm_options.h"
#include <vault/browsers/browser_hosts.h>
#include <vault/browsers/reply_parser.h>
#include <vault/browsers/shortcut_text.h>
#include <vault/core/bookmark.h>
#include <vault/core/bookmark_list.h>
#include <vault/core/clipboard_guard.h>
#include <vault/core/crypto.h>
#include <vault/core/settings.h>
#include <vault/core/vault_session.h>
#include <vault/export/list_files.h>
#include <vault/export/print_layout.h>

#include <platform/desktop.h>
#include <platform/folders.h>
#include <platform/input_idle.h>
#include <platform/registry.h>
#include <platform/registry_subkeys.h>
#include <platform/services.h>
#include <platform/system_folders.h>
#include <platform/timers.h>
#include <widgets/printer.h>
#include <widgets/widgets.h>

#include <span>

namespace ql {

// The maker's home page: the sample bookmark and the two home-page menu items.
inline constexpr const char* kMakerHomePage = "http://www.korvath.com/";
// The program's version, the project's (CMakeLists.txt), shown in the About box.
#ifndef QL_VERSION
#define QL_VERSION "unknown"
#endif
inline constexpr const char* kQuilloryVersion = QL_VERSION;

// The message for a file that another program owns and that was not replaced: a read-only file is
// refused and left as it was (it names that); any other failure "could not be written".
[[nodiscard]] std::string notReplaced(Folders& folders, const std::string& what, const std::string& path);

struct VaultServices {
    Registry& registry;
    FileSystem& files;
    Shell& shell;
    Screen& screen;
    Clipboard& clipboard;
    DdeClient& dde;
    WindowTexts& windows;
    const KeyNames& keyNames;
    Timers& timers;
    ui::Dialogs& dialogs;
    ui::Application& app;
    Folders& folders;         // the browsers' bookmark files and favorites, the exported files
    RegistrySubkeys& subkeys; // the browsers' profiles in the registry, for the import
    ui::Printer& printer;     // the printed list
    KdfParams kdf{};          // tests use smaller ones
    // Where today's browsers keep their profiles, and the temporary folder for the import's copies;
    // without it the import finds none of today's browsers.
    SystemFolders* system = nullptr;
    // The program itself: each new verifier's cost measured on this machine (about 0.5 s) instead of kdf.
    bool calibrateKdf = false;
    // The system's time without input, for the idle lock; without it there is no idle lock.
    InputIdle* inputIdle = nullptr;
};

class TfrmMain : public ui::Form {
public:
    explicit TfrmMain(VaultServices services);

    // Login panel.
    ui::Panel pnlPassword{"pnlPassword"};
    ui::Label lblEnterPassword{"lblEnterPassword"};
    ui::Edit Edit1{"Edit1"};
    ui::Button btnPasswordOK{"btnPasswordOK"};
    ui::Button btnPasswordCancel{"btnPasswordCancel"};
    // Full view.
    ui::Panel pnlToolbar{"pnlToolbar"};
    ui::Button btnAdd{"btnAdd"};
    ui::Button btnEdit{"btnEdit"};
    ui::Button btnRemove{"btnRemove"};
    ui::Button btnHide{"btnHide"};
    ui::Button btnOptions{"btnOptions"};
    ui::Button btnHelp{"btnHelp"};
    ui::Label lblGroup{"lblGroup"};
    ui::ComboBox comboGroup{"comboGroup"};
    // The search box, under the toolbar's buttons: the list shows what it finds in every group.
    ui::Label lblSearch{"lblSearch"};
    ui::Edit edtSearch{"edtSearch"};
    ui::ListView lvwBookmarks{"lvwBookmarks"};
    BookmarkList MainView;                     // the hidden master list: every bookmark, in stored order
    ui::MenuItem PopupMenu2{"", "PopupMenu2"}; // the visible list's context menu
    ui::MenuItem PopupMenu1{"", "PopupMenu1"}; // the notification-area icon's menu
    ui::TrayIcon KVTrayIcon;

    // The dialogs, made once with the main window.
    TfrmAddWebSite frmAddWebSite;
    TfrmGroup frmGroup;
    TfrmRename frmRename;
    TfrmBoth frmBoth;
    TfrmReminder frmReminder;
    TfrmOptions frmOptions;

    ui::Timer Timer1;
    ui::Timer Timer2;
    ui::Timer Timer3;
    // Every second while the program runs: the idle lock, and a lock that waited for a dialog to close.
    ui::Timer TimerLock;

    // State of the run.
    [[nodiscard]] const std::string& storedPassword() const { return vault_.verifier(); }
    [[nodiscard]] bool bookmarksLoaded() const { return vault_.loaded(); }
    bool passwordEntered = false;
    bool closingConfirmed = false;
    VaultSettings settings;
    int listFontSize = 8;
    bool AOLTakeNext = false;
    std::string AOLAddress;

    // Start-up, login and lock.
    void FormCreate();
    void FormShow();
    void FormHide();
    void FormCloseQuery(bool& canClose);
    void initprogram();
    void showloginpanel();
    // The lock of Windows' lock, sleep and switch of user, and of the idle time: the window hidden
    // behind the login panel whatever "KeepPass" says. While a dialog of ours or a capture runs, it
    // waits for them to end, as a hot key waits.
    void lockvault();
    void showfullview();
    // The two halves of showfullview: the window's size, frame and menu; then its controls shown.
    void sizefullview();
    void revealfullview();
    void hidemainmenu();
    void showmainmenu();
    // The list takes the keyboard, with a row selected when it has any.
    void focusList();
    // The smallest client area of the full view at which the toolbar's buttons and the group selector
    // stay clear of each other.
    static constexpr ui::Size kFullViewMinClient{750, 160};
    // The unlock after a right password: the store read again when the lock forgot it (and on the
    // first login of a run), then the full view.
    void unlockvault();
    void btnPasswordOKClick();
    void btnPasswordCancelClick();
    void btnHideClick();
    void lblGoToURLClick();
    void btnHelpClick();

    // The store (its rules live in VaultSession).
    void savebookmarks();
    // Stores the bookmarks just appended to the master list: only their values are written when the
    // store is otherwise in step with the lists, else a whole save.
    void saveAddedBookmarks();
    // meanwhile runs while the stored values are opened (VaultSession::load); filled once the lists
    // are made, before any message about the load.
    void loadbookmarks(const std::function<void()>& meanwhile = {}, const std::function<void()>& filled = {});
    // A new password: the verifier and the whole store under the new key, in one save.
    void changePassword(const std::string& newPassword);

    // Lists, groups and editing.
    void comboGroupChange(bool recordLastGroup);
    [[nodiscard]] int lastusedgroup();
    [[nodiscard]] int findmasterrow(const Bookmark& b) const;
    void removemasterrow(const Bookmark& b);
    void removeallmatches(const Bookmark& b);
    void btnAddClick();
    void btnEditClick();
    void btnRemoveClick();
    void btnAddGroupClick();
    void btnRenameGroupClick();
    void btnRemoveGroupClick();
    void lvwBookmarksClick();
    void lvwBookmarksKeyDown(int virtualKey);
    void SelectAll1Click();
    void Edit4Click();
    void PopupMenu2Popup();

    // The search (frm_main_lists.cpp). While it is in force the list shows what the search box finds
    // across every group; the group selector is greyed and keeps the group on display, which Add,
    // paste and a capture still use, and which Esc gives back.
    [[nodiscard]] bool searching() const { return searching_; }
    void Find1Click();      // Ctrl+F: the focus to the search box
    void edtSearchChange(); // every keystroke in the search box
    void clearSearch();     // Esc
    // Whether a captured page is in the vault already: in the list on display, or, while a search is
    // in force, anywhere in the vault.
    [[nodiscard]] bool captureDuplicate(const std::string& address) const;

    // Hot keys, the tray icon, capture of the browser's page, opening bookmarks, options.
    void WMHotKey(int id);
    void AddBookmark1Click() { WMHotKey(1); }
    void Activate1Click();
    void KVTrayIconDblClick() { Activate1Click(); }
    void Quit1Click() { close(); }
    void capture();
    // A capture before the login: the warning, then the login panel.
    void askPasswordBeforeCapture();
    // Locked captures (frm_main_inbox.cpp): true when a page can be sealed into the inbox without the
    // key; at the unlock, the pages that arrived, kept or dropped by the user.
    [[nodiscard]] bool lockedCaptureReady();
    void takeInbox();
    void lvwBookmarksDblClick();
    void btnOptionsClick();
    // Registers both hot keys from the settings' texts; tells the user which ones another program holds.
    void registerHotKeys();
    void unregisterHotKeys();
    // The browsers' extensions reach the vault through its end of the session pipe; their pages are
    // taken as a browser's answer to the capture is.
    void attachPipe(PipeServer& pipe);
    void takeBrowserPages();
    [[nodiscard]] const BrowserHosts* browserHosts() const { return browserHosts_.get(); }

    // Import (frm_main_import.cpp): the toolbar button, the menu items and the dialog.
    ui::Button btnImport{"btnImport"};
    ui::Panel pnlOneMoment{"pnlOneMoment"};
    ui::Label lblOneMoment{"lblOneMoment"};
    std::unique_ptr<TfrmImport> frmImport;
    void btnImportClick();

    // Backup and restore of the vault (frm_main_backup.cpp).
    void BackUpVault1Click();
    void RestoreVault1Click();

    // Clipboard transfer.
    void Copy1Click();
    void Cut1Click();
    void Paste1Click();

    // Secrets (frm_main_secrets.cpp): the selected bookmark's user name or password to the clipboard,
    // which empties again after the "ClipboardClear" seconds; the hidden passwords of the list, one
    // shown for a few seconds; the About box.
    void CopyUserName1Click() { copyField(false); }
    void CopyPassword1Click() { copyField(true); }
    void ShowPassword1Click();
    void AboutQuillory1Click();
    // Puts a secret on the clipboard for the "ClipboardClear" seconds; false when the clipboard was busy.
    [[nodiscard]] bool copySecret(const std::string& text);
    // Masks the list's Password column unless "ShowPasswords" is on.
    void applyPasswordMask();
    static constexpr unsigned kRevealMs = 5000;
    ui::Timer tmrReveal;

    void setListFontSize(int size);
    void N81Click() { setListFontSize(8); }
    void N101Click() { setListFontSize(10); }
    void N121Click() { setListFontSize(12); }

    // Export and printing (frm_main_export.cpp, frm_main_print.cpp).
    ui::Button btnExport{"btnExport"};
    ui::Button btnPrint{"btnPrint"};
    ui::MenuItem PopupMenu3{"", "PopupMenu3"}; // the Export button's menu
    TfrmExportNetscape frmExportNetscape;
    bool printerFontChosen = false;              // set once the font dialog was confirmed
    ui::PrintFontChoice printerFont{"Arial", 8}; // the font dialog's choice
    void btnExportClick();
    void Netscape1Click();
    void InternetExplorer1Click();
    void AnyBrowser1Click(); // the selected bookmarks as a bookmark file that any browser imports
    void HTML1Click();
    void Excel1Click();
    void DocumentFile1Click();
    void btnPrintClick();
    void PrintSetup1Click();
    void PrinterFont1Click();
    // The font the list prints in: the font dialog's once confirmed, else Arial at the list's size.
    [[nodiscard]] ui::PrintFontChoice printFont() const;

    // Password files of the browsers (frm_main_passwords.cpp).
    TfrmImportPasswords frmImportPasswords;
    void ImportPasswords1Click();
    void ExportPasswords1Click();

    [[nodiscard]] static Bookmark bookmarkOf(const ui::ListView::Row& row);
    [[nodiscard]] static ui::ListView::Row rowOf(const Bookmark& b);
    // Whether the row is rowOf(b), without making it.
    [[nodiscard]] static bool rowShows(const ui::ListView::Row& row, const Bookmark& b);
    // The visible rows that show one of the bookmarks, in list order.
    [[nodiscard]] std::vector<int> rowsShowing(std::span<const Bookmark> bookmarks) const;
    [[nodiscard]] const std::vector<Bookmark>& masterBookmarks() const { return MainView.all(); }

private:
    void buildImport();
    void mergeImport();
    void buildExport();
    void buildPasswords();
    // The toolbar's buttons in their order, spread over the room left of the group label at the full
    // view's smallest width.
    void layoutToolbar();
    [[nodiscard]] bool exportableSelection();
    void exportList(const char* defaultExtension, const char* filter, ListFileFormat format);
    void setupprinter();
    // Returns how many pages were printed (fewer when Esc stopped the print).
    int printpages(int first, int last);
    std::string netscapePattern_ = "Bookmark.htm"; // the bookmark file search's current pattern
    std::string exportFileName_;                   // the save dialog's last choice
    std::string bookmarkFileName_;                 // the same for the bookmark file for any browser
    std::unique_ptr<PrintCanvas> printCanvas_;     // while a print command runs
    std::optional<PageLayout> printLayout_;

    void buildMenu();
    void runFirstRun();
    // The login panel laid out in the window, with the clipboard cleared: the lock itself.
    void putloginpanel();
    // The lock's other half: the key and every decrypted text in the window and its dialogs leave
    // memory, zeroed, and the reminder closes. What the store does not hold yet (a change whose save
    // had failed, a group just added) is saved first, since the store is all that remains.
    void forgetvault();
    void TimerLockTimer();
    void addBookmark(const Bookmark& b);
    // The rows just added, edited or pasted: selected alone, the first current and in view.
    void showAdded(const std::vector<int>& rows);
    void putSelectionOnClipboard(bool cut);
    void clearOwnClipboard();
    void buildSecrets();
    void copyField(bool password);
    void pasteBlock(const std::vector<std::string_view>& lines, bool cut);
    void pastePlainText(const std::string& firstLine);
    [[nodiscard]] std::vector<Bookmark> selectedLastToFirst() const;
    [[nodiscard]] std::string pageFolder();
    void buildDesktop();
    void openAddress(const std::string& address);
    void applyOptions(const VaultSettings& chosen);
    void showTrayIcon();
    void checkFontSizeItems();
    [[nodiscard]] StoreContents contents() const { return StoreContents{MainView.all(), comboGroup.items(), {}, {}}; }

    VaultServices svc_;
    VaultSession vault_;
    SettingsStore settingsStore_;
    bool firstRunStored_ = false;
    bool searching_ = false;
    std::string backupFileName_; // the backup last written or read
    // Ends the search without touching the box's text, and shows the group on display.
    void endSearch(bool recordLastGroup);
    void layoutSearch();
    bool capturing_ = false;
    // What the vault put on the clipboard leaves it after a while, at the lock and at the end.
    ClipboardGuard clipboardGuard_;
    enum class CaptureOutcome { Added, Present, Waiting, Refused };
    using CaptureTold = std::function<void(const std::string&, bool taken)>;
    // The duplicate test, the addition with its save and the confirmation, for one captured page;
    // beforeTold gets what the user is told and whether the page was taken (added, present or waiting).
    CaptureOutcome addCapturedPage(const PageReply& page, const CaptureTold& beforeTold);
    // While locked: the page sealed into the inbox, and the confirmation that it waits for the unlock.
    CaptureOutcome depositLockedPage(const PageReply& page, const CaptureTold& beforeTold);
    // A page taken: the sender is told text, and so is the user when "Messages" is on.
    void confirmCapture(const std::string& text, const CaptureTold& beforeTold);
    // The group a captured page goes into: the one on display, none while <All> is.
    [[nodiscard]] std::string captureGroup() const;
    std::unique_ptr<BrowserHosts> browserHosts_;
    std::unique_ptr<ui::Timer> pipeTimer_;
    // The hot keys of this run: the unhide key is registered; some key with a shortcut was refused.
    bool unhideKeyInForce_ = false;
    bool hotKeyRefused_ = false;
    bool lockPending_ = false; // a lock came while a dialog or a capture ran
    bool idleLocked_ = false;  // the idle lock of this stretch without input is done
};

} // namespace ql
