/*
 * Runs the main window, which switches between a small login panel and the full bookmark view. The
 * constructor wires the controls and starts Timer3, whose initprogram opens the vault, handles a
 * first run and then picks the login panel, the full view or a minimised start. A right password
 * leads through unlockvault and loadbookmarks to the full view; hiding or locking leads through
 * putloginpanel and forgetvault back to the panel. MainView and the rows of comboGroup hold the
 * unlocked data between those two points, so they must be saved before they are cleared. TimerLock
 * drives idle locks and locks that had to wait.
 */
#include "frm_main.h"

#include "frm_password.h"

#include <platform/secure_text.h>
#include <platform/text.h>

#include <algorithm>

namespace ql {
namespace {

// FormCloseQuery picks this text while the login panel is visible and the next one otherwise; from
// the panel the Hide button is only reached after a logon, hence the extra step in the wording.
const char* const kCloseFromLogin =
    "Closing Quillory at this point means you will not be able to use it again until you restart the program.\r"
    "You can logon, then click the \"HIDE\" button to hide it temporarily.\r\r"
    "Are you sure that you want to close Quillory?";
const char* const kCloseFromFullView =
    "Tip: If you close Quillory you will not be able to use it again until you restart the program.\r"
    "You can click the \"HIDE\" button to hide it temporarily.\r\r"
    "Are you sure that you want to close Quillory?";
const char* const kDamagedVerifier =
    "Quillory cannot check your password: its stored password check (the value \"Password\" under "
    "HKEY_CURRENT_USER\\Software\\Korvath\\Bookmarks) is damaged.";

// Only exactly one takes the singular: 1 gives "1 group", while 0 and 2 give "0 groups" and "2
// groups".
std::string count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// At least one count must be above zero, or the sentence has a gap; loadbookmarks checks that
// first. With 2 and 1 the middle reads "2 bookmarks and 1 group", with 0 and 1 just "1 group".
std::string unreadableText(std::size_t bookmarks, std::size_t groups) {
    std::string what;
    if (bookmarks) what = count(bookmarks, "bookmark", "bookmarks");
    if (bookmarks && groups) what += " and ";
    if (groups) what += count(groups, "group", "groups");
    return "Quillory could not read " + what +
           " of your store with this password: the stored values are damaged, or were written with another "
           "password.\r\rQuillory keeps them exactly as they are stored and saves your changes beside them.";
}

// The key is the name of the subkey that storeFirstPassword returned, appended to the fixed
// registry path.
std::string setAsideText(const std::string& key) {
    return "Quillory found bookmarks stored without a password check. So that nothing overwrites them, it "
           "moved them aside unchanged to the registry key HKEY_CURRENT_USER\\Software\\Korvath\\Bookmarks\\" +
           key + ".\r\rThe Quillory readme tells how to get them back.";
}

} // namespace

// Spreads the toolbar's buttons evenly so that they still clear the group label when the window is
// at its smallest. The buttons are collected from the panel's children, in child order, so this
// must run after they have been added; with none, the division below would be by zero.
void TfrmMain::layoutToolbar() {
    std::vector<ui::Button*> buttons;
    for (ui::Control* c : pnlToolbar.children())
        if (c->kind() == ui::ControlKind::Button) buttons.push_back(static_cast<ui::Button*>(c));
    // The group label keeps its distance to the right edge: at the smallest width it stands this far left.
    const int room = lblGroup.bounds().left - (designClientWidth - kFullViewMinClient.width) - 8 - 6;
    // The step is a button's width plus a gap of 6, and never exceeds 78. If the smallest client
    // width were 700, the label at 520 would leave 520 - 84 - 14 = 422, and six buttons would get
    // a step of 70 and a width of 64.
    const int step = std::min(78, room / static_cast<int>(buttons.size()));
    int left = 8;
    for (ui::Button* b : buttons) {
        b->setBounds({left, 8, step - 6, 27});
        left += step;
    }
}

// Builds every control and handler but opens nothing of the vault: that waits for Timer3. When
// calibrateKdf is off, the vault session gets a default KdfCalibration instead of one that
// measures time with the timer service.
TfrmMain::TfrmMain(VaultServices services)
    : ui::Form("frmMain"), frmAddWebSite(services.dialogs), frmReminder(services.timers, services.app),
      frmOptions(services.registry, services.files, services.dialogs), Timer1(services.timers, 1000),
      Timer2(services.timers, 1000), Timer3(services.timers, 500), TimerLock(services.timers, 1000),
      tmrReveal(services.timers, kRevealMs), svc_(services),
      vault_(services.registry, services.kdf,
             services.calibrateKdf ? KdfCalibration([&timers = services.timers] {
                 return calibrateKdf([&timers] { return timers.nowMs(); });
             })
                                   : KdfCalibration{}),
      settingsStore_(services.registry, services.files), clipboardGuard_(services.clipboard, services.timers) {
    setCaption("Quillory");
    setVisible(false);
    setBounds({0, 0, 800, 500});
    designClientWidth = 784;
    designClientHeight = 441;

    // Login panel, over the toolbar at the top left.
    pnlPassword.setBounds({0, 0, 185, 97});
    lblEnterPassword.setText("Enter Password:");
    lblEnterPassword.setFont({"", 0, true, false});
    lblEnterPassword.setBounds({10, 8, 165, 16});
    Edit1.passwordChar = '*';
    Edit1.setBounds({10, 28, 165, 23});
    btnPasswordOK.setCaption("OK");
    btnPasswordOK.isDefault = true;
    btnPasswordOK.setBounds({10, 60, 78, 27});
    btnPasswordOK.onClick = [this] { btnPasswordOKClick(); };
    btnPasswordCancel.setCaption("Cancel");
    btnPasswordCancel.isCancel = true;
    btnPasswordCancel.setBounds({97, 60, 78, 27});
    btnPasswordCancel.onClick = [this] { btnPasswordCancelClick(); };
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&lblEnterPassword, &Edit1, &btnPasswordOK, &btnPasswordCancel})
        pnlPassword.add(*c);

    // Toolbar, group selector and the visible list.
    pnlToolbar.setBounds({0, 0, 784, 42});
    pnlToolbar.anchors = AnchorLeft | AnchorTop | AnchorRight;
    struct ToolButton {
        ui::Button& button;
        const char* caption;
        void (TfrmMain::*handler)();
    };
    const ToolButton tools[] = {{btnAdd, "Add", &TfrmMain::btnAddClick},
                                {btnEdit, "Edit", &TfrmMain::btnEditClick},
                                {btnRemove, "Remove", &TfrmMain::btnRemoveClick},
                                {btnHide, "Hide", &TfrmMain::btnHideClick},
                                {btnOptions, "Options", &TfrmMain::btnOptionsClick},
                                {btnHelp, "Help", &TfrmMain::btnHelpClick}};
    // These positions are provisional, 78 apart from 8 up to 398; layoutToolbar sets the final
    // ones at the end of the constructor.
    int toolLeft = 8;
    for (const ToolButton& t : tools) {
        t.button.setCaption(t.caption);
        t.button.setBounds({toolLeft, 8, 72, 27});
        // The handler pointer is copied into the lambda because the tools table is gone once the
        // constructor returns.
        t.button.onClick = [this, h = t.handler] { (this->*h)(); };
        pnlToolbar.add(t.button);
        toolLeft += 78;
    }
    // No row is selected yet, so there is nothing to edit or remove.
    btnEdit.setEnabled(false);
    btnRemove.setEnabled(false);
    lblGroup.setText("Gr&oup:"); // Alt+O: G is the Groups menu's
    lblGroup.mnemonic = true;
    lblGroup.setBounds({520, 13, 44, 16});
    lblGroup.anchors = AnchorTop | AnchorRight;
    comboGroup.setBounds({566, 9, 210, 23});
    comboGroup.anchors = AnchorTop | AnchorRight;
    comboGroup.editable = false; // typing picks a group of the list
    comboGroup.onChange = [this] { comboGroupChange(true); };
    pnlToolbar.add(lblGroup);
    pnlToolbar.add(comboGroup);
    layoutSearch();

    lvwBookmarks.columns = {
        {"Web Site", 280}, {"Description", 250}, {"User Name", 95}, {"Password", 90}, {"Group", 100}};
    lvwBookmarks.sorted = true;
    lvwBookmarks.boldHeader = true;
    lvwBookmarks.fitColumns = true;
    // The list takes its top and height from the toolbar as it stands here, so anything that
    // changes the toolbar's height has to come earlier. A height of 42 leaves 399 for the list.
    lvwBookmarks.setBounds({0, pnlToolbar.bounds().height, 784, 441 - pnlToolbar.bounds().height});
    lvwBookmarks.anchors = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom;
    lvwBookmarks.onClick = [this] { lvwBookmarksClick(); };
    lvwBookmarks.onSelectionChanged = [this] { lvwBookmarksClick(); };
    lvwBookmarks.onKeyDown = [this](int key) { lvwBookmarksKeyDown(key); };
    lvwBookmarks.onDoubleClick = [this] { lvwBookmarksDblClick(); };
    lvwBookmarks.popupMenu = &PopupMenu2;
    lvwBookmarks.onCharacter = [this](char) {
        setFocus(edtSearch); // the character itself goes on to the box, where it starts the search
        return true;
    };
    // Returns true only if there was a search or search text to clear, so that Escape counts as
    // used just in that case.
    onEscape = [this] {
        if (!searching_ && edtSearch.text().empty()) return false;
        clearSearch();
        return true;
    };

    // The panel comes last so that it stands in front of the toolbar.
    add(pnlToolbar);
    add(lvwBookmarks);
    add(pnlPassword);

    buildMenu();
    buildDesktop();
    buildImport();
    buildExport();
    buildPasswords();
    buildSecrets();
    // Runs after all the build steps, so that a button one of them puts on the toolbar is counted
    // too.
    layoutToolbar();
    // Timer1, Timer2 and Timer3 work as one-shots: each handler switches its timer off before
    // doing anything else, so a dialog opened during the work cannot let the same timer fire
    // again.
    Timer1.onTimer = [this] {
        Timer1.setEnabled(false);
        showloginpanel(); // laid out before it is shown, so the full view never flashes up
        show();
        svc_.app.restore();
        svc_.app.bringToFront();
    };
    Timer2.onTimer = [this] {
        Timer2.setEnabled(false);
        showfullview();
    };
    Timer3.onTimer = [this] {
        Timer3.setEnabled(false);
        initprogram();
    };
    TimerLock.onTimer = [this] { TimerLockTimer(); };
    onSessionLock = [this] { lockvault(); };
    onShow = [this] { FormShow(); };
    onHide = [this] { FormHide(); };
    onCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    onClose = [this] {
        clearOwnClipboard();
        svc_.app.terminate();
    };
    // Comes last because it looks up menu items made by buildMenu and starts Timer3, whose handler
    // must be in place.
    FormCreate();
}

// Builds the menu bar and the list's popup menu, with shared handlers so that both act alike. The
// second argument of add is the name by which menu.find reaches an item, so renaming one means
// changing its lookups as well.
void TfrmMain::buildMenu() {
    ui::MenuItem& file = menu.add("&File", "File1");
    file.add("&Options...", "Options1", [this] { btnOptionsClick(); });
    file.add("&Hide", "Hide1", [this] { btnHideClick(); });
    file.separator();
    file.add("&Back Up Vault...", "BackUpVault1", [this] { BackUpVault1Click(); });
    file.add("&Restore Vault...", "RestoreVault1", [this] { RestoreVault1Click(); });
    file.separator();
    file.add("E&xit", "Exit1", [this] { close(); });

    // The suffix keeps the item names apart between the two menus: size 8 becomes "N81" in the
    // Edit menu and "N82" in the popup, and both call N81Click.
    auto fontSizes = [this](ui::MenuItem& parent, const std::string& suffix) {
        parent.add("8", "N8" + suffix, [this] { N81Click(); });
        parent.add("10", "N10" + suffix, [this] { N101Click(); });
        parent.add("12", "N12" + suffix, [this] { N121Click(); });
    };
    ui::MenuItem& edit = menu.add("&Edit", "Edit4");
    edit.onPopup = [this] { Edit4Click(); };
    edit.add("Cu&t", "Cut1", [this] { Cut1Click(); }).shortcut = "Ctrl+X";
    edit.add("&Copy", "Copy1", [this] { Copy1Click(); }).shortcut = "Ctrl+C";
    edit.add("&Paste", "Paste1", [this] { Paste1Click(); }).shortcut = "Ctrl+V";
    edit.separator();
    fontSizes(edit.add("&Font Size", "FontSize1"), "1");

    ui::MenuItem& bookmarks = menu.add("&Bookmarks", "Bookmarks1");
    bookmarks.add("&Add", "AddBookmark1", [this] { btnAddClick(); });
    bookmarks.add("&Edit", "EditBookmark1", [this] { btnEditClick(); });
    bookmarks.add("&Remove", "RemoveBookmark1", [this] { btnRemoveClick(); });
    bookmarks.separator();
    bookmarks.add("&Find", "Find1", [this] { Find1Click(); }).shortcut = "Ctrl+F";

    ui::MenuItem& groups = menu.add("&Groups", "Groups1");
    groups.add("&Add", "AddGroup1", [this] { btnAddGroupClick(); });
    groups.add("R&ename", "RenameGroup1", [this] { btnRenameGroupClick(); });
    groups.add("&Remove", "RemoveGroup1", [this] { btnRemoveGroupClick(); });

    ui::MenuItem& help = menu.add("&Help", "Help1");
    help.add("&Help", "Help2", [this] { btnHelpClick(); });
    help.separator();
    // This caption and the one under About stay empty until FormCreate fills them in.
    help.add("", "lblGoToURL1", [this] { lblGoToURLClick(); });

    ui::MenuItem& about = menu.add("&About", "About1");
    about.add("", "lblGoToURL2", [this] { lblGoToURLClick(); });

    PopupMenu2.onPopup = [this] { PopupMenu2Popup(); };
    PopupMenu2.add("&Open", "Open1", [this] { lvwBookmarksDblClick(); });
    PopupMenu2.separator();
    PopupMenu2.add("&Add", "AddPopup", [this] { btnAddClick(); });
    PopupMenu2.add("&Edit", "EditPopup", [this] { btnEditClick(); });
    PopupMenu2.add("&Remove", "RemovePopup", [this] { btnRemoveClick(); });
    PopupMenu2.separator();
    PopupMenu2.add("&Copy", "CopyPopup", [this] { Copy1Click(); }).shortcut = "Ctrl+C";
    PopupMenu2.add("C&ut", "CutPopup", [this] { Cut1Click(); }).shortcut = "Ctrl+X";
    PopupMenu2.add("&Paste", "PastePopup", [this] { Paste1Click(); }).shortcut = "Ctrl+V";
    PopupMenu2.separator();
    PopupMenu2.add("&Select All", "SelectAll1", [this] { SelectAll1Click(); }).shortcut = "Ctrl+A";
    fontSizes(PopupMenu2.add("Change &Font Size", "FontSize2"), "2");
}

void TfrmMain::FormCreate() {
    hidemainmenu();
    menu.find("lblGoToURL1")->caption = kMakerHomePage;
    menu.find("lblGoToURL2")->caption = kMakerHomePage;
    // hidemainmenu has already reported its change, but the captions were set after that, so the
    // menu is reported once more.
    menuChanged();
    // Half a second later initprogram runs, by which time the constructor has returned and dialogs
    // can use the finished form.
    Timer3.setEnabled(true);
}

void TfrmMain::FormShow() {
    listFontSize = settingsStore_.readFontSize();
    checkFontSizeItems();
    // While the login panel is up the list is hidden, and the focus belongs to the password field.
    if (!pnlPassword.visible()) focusList();
}

// Selects the first row only if nothing is selected, so an existing selection survives. The click
// handler is called directly because an empty list or an unchanged selection need not raise an
// event that updates what depends on it.
void TfrmMain::focusList() {
    if (lvwBookmarks.rowCount() > 0 && lvwBookmarks.firstSelected() < 0) lvwBookmarks.selectOnly(0);
    setFocus(lvwBookmarks);
    lvwBookmarksClick();
}

// Hiding the window is also what locks it, whether by Hide, by Cancel or by minimising, unless
// showloginpanel finds that the password is to be kept.
void TfrmMain::FormHide() { showloginpanel(); }

void TfrmMain::hidemainmenu() {
    for (auto& item : menu.items) item->visible = false;
    menuChanged();
}

void TfrmMain::showmainmenu() {
    for (auto& item : menu.items) item->visible = true;
    menuChanged();
}

// Does the real start-up, once, from Timer3. The settings are read before the first run because
// runFirstRun opens a page from the recorded install folder.
void TfrmMain::initprogram() {
    passwordEntered = closingConfirmed = false;
    vault_.open();
    settings = settingsStore_.readAll();
    applyPasswordMask();
    listFontSize = settingsStore_.readFontSize();
    lvwBookmarks.setFont({"Arial", listFontSize, false, false});

    // An empty stored password means that none has been set up yet.
    if (storedPassword().empty()) runFirstRun();

    onMinimize = [this] { btnHideClick(); };
    TimerLock.setEnabled(true);
    registerHotKeys(); // and the tray icon
    // After a first run this stores the sample bookmark that runFirstRun has just put into
    // MainView.
    savebookmarks();

    // A first run sets up the group selector whether or not it stays hidden.
    if (firstRunStored_) {
        // A selector that already has more than one row keeps its rows.
        if (comboGroup.itemCount() <= 1) comboGroup.setItems({"<Default>", "<All>"});
        comboGroup.setItemIndex(lastusedgroup());
        comboGroupChange(true);
    }
    std::vector<std::string> args = svc_.app.arguments();
    // Only the first argument counts, in either case, so "/s" works too. It wins over the
    // first-run view: neither timer is started and no window is brought up.
    if (!args.empty() && equalIgnoringCase(args[0], "/S"))
        setWindowState(ui::WindowState::Minimized);
    else if (firstRunStored_)
        Timer2.setEnabled(true);
    else
        Timer1.setEnabled(true);
}

// Asks for the first password and sets up what goes with it. On cancel or a failed store it
// returns with firstRunStored_ still false, and initprogram then goes on to the login panel.
void TfrmMain::runFirstRun() {
    std::optional<std::string> password = askNewPassword(svc_.dialogs);
    if (!password) return;
    std::optional<std::string> setAside;
    try {
        setAside = vault_.storeFirstPassword(*password);
    } catch (const RegistryError& e) {
        // Start-up goes on as after a first run left without a password: hot keys, the login panel.
        ui::showError(svc_.dialogs, std::string(e.what()) + "\r\rQuillory could not store the first password.");
        return;
    }
    // A value here names the key to which bookmarks found without a password check were moved; the
    // user is told at once, as they will not appear in the list.
    if (setAside) ui::inform(svc_.dialogs, setAsideText(*setAside));

    const Bookmark sample{kMakerHomePage, "Korvath Software", "", "", ""};
    // The sample goes into both the data and the visible list, since the list is not refilled from
    // MainView at this point.
    MainView.add(sample);
    lvwBookmarks.addRow(rowOf(sample));

    const std::string folder = pageFolder();
    (void)svc_.shell.open(folder + "qlabout.htm", "", folder, ShellVerb::Open); // a missing page is no reason to stop
    settingsStore_.writeStartupCommand(svc_.app.programPath());
    // Set only after the password is stored; initprogram reads it to open the full view without
    // asking for that password again.
    firstRunStored_ = true;
}

void TfrmMain::showloginpanel() {
    // With keepPass on, hiding after a successful logon leaves the vault open. Before the first
    // logon passwordEntered is false, so the panel still comes up.
    if (settings.keepPass && passwordEntered) return;
    putloginpanel();
}

// Locks whatever keepPass says, by calling putloginpanel directly instead of relying on FormHide.
// If it has to wait, lockPending_ stays set and TimerLock tries again on its next tick, about a
// second later.
void TfrmMain::lockvault() {
    // Hidden under a dialog that still works, the window would be locked while the dialog is not; a
    // capture would go on changing the lists. The lock comes once they are over (TimerLock).
    if (svc_.dialogs.modalDepth() > 0 || capturing_) {
        lockPending_ = true;
        return;
    }
    lockPending_ = false;
    hide();
    putloginpanel();
}

// Runs every second. It turns a long enough stretch without input into a pending lock and also
// retries a lock that was put off. Zero minutes or no idle source turns off only the idle part.
void TfrmMain::TimerLockTimer() {
    if (settings.idleLockMinutes > 0 && svc_.inputIdle) {
        // Widened before multiplying so that the product cannot overflow a narrower type: 5
        // minutes give 300000 ms.
        const std::uint64_t limit = std::uint64_t{settings.idleLockMinutes} * 60 * 1000;
        if (svc_.inputIdle->idleMs() < limit) {
            idleLocked_ = false;
        } else if (!idleLocked_) {
            // Without this flag each further tick of the same idle stretch would ask for another
            // lock; the first tick that sees fresh input clears it.
            idleLocked_ = true; // once for each stretch without input
            lockPending_ = true;
        }
    }
    if (lockPending_) lockvault();
}

// Removes the unlocked data from the window and its dialogs, then locks the vault. The order
// matters: unsaved changes are written while the lists are still full and the vault is open, and
// vault_.lock() comes last.
void TfrmMain::forgetvault() {
    // The save is skipped when the vault already holds these contents, which spares a write at
    // each lock.
    if (!vault_.holds(MainView.size(), comboGroup.items())) {
        try {
            savebookmarks();
        } catch (const std::exception& e) {
            ui::showError(svc_.dialogs, std::string(e.what()) +
                                            "\r\rQuillory is locking: the changes that it could not save are lost.");
        }
    }
    clearOwnClipboard();
    if (frmReminder.visible()) frmReminder.btnCloseClick();
    frmReminder.edtUserName.clearSecret();
    frmReminder.edtPassword.clearSecret();
    tmrReveal.setEnabled(false);
    // The search box goes empty before the lists: with it the search ends.
    edtSearch.clearSecret();
    searching_ = false;
    comboGroup.setEnabled(true);
    lvwBookmarks.clear();
    MainView.clear();
    comboGroup.setItems({});
    // What the dialogs showed last: the bookmark edited, a generated password, the password import's conflicts.
    for (ui::Edit* e : {&frmAddWebSite.edtSiteAddress, &frmAddWebSite.edtSiteDesc, &frmAddWebSite.edtUserName,
                        &frmAddWebSite.edtPassword})
        e->clearSecret();
    wipeText(frmAddWebSite.frmGenerate.generated);
    frmImportPasswords.lvwConflicts.clear();
    vault_.lock();
}

// Turns the window into the login panel. The data goes first, so the resizing and repainting that
// follow have no bookmarks left to show.
void TfrmMain::putloginpanel() {
    forgetvault();
    const ui::Rect& panel = pnlPassword.bounds();
    // Centres by whole-number halves: on a 1920 x 1080 screen the 185 x 97 panel starts at 960 -
    // 92 = 868 and 540 - 48 = 492.
    const int left = svc_.screen.width() / 2 - panel.width / 2;
    const int top = svc_.screen.height() / 2 - panel.height / 2;
    Edit1.clearSecret();
    pnlPassword.setPosition(0, 0);
    hidemainmenu();
    // The full view's controls go, so nothing of them shows beside the panel.
    pnlToolbar.setVisible(false);
    lvwBookmarks.setVisible(false);
    pnlPassword.setVisible(true);
    pnlPassword.bringToFront();
    // A fixed frame around exactly the panel: the login state is neither sized nor maximised.
    minClientSize = {};
    setBorder(ui::BorderStyle::Single);
    // The extra 8 and 30 allow for the frame, and setClientSize then fixes the inside at exactly
    // the panel's size. The minimum size was dropped beforehand because the full view's minimum
    // would not let the window get this small.
    setBounds({left, top, panel.width + 8, panel.height + 30});
    setClientSize(ui::Size{panel.width, panel.height});
    setCaption("Enter Password");
    setFocus(Edit1);
    setWindowState(ui::WindowState::Normal);
    // A locked window that is hidden stays hidden; only one already on screen is brought forward.
    if (visible()) svc_.app.bringToFront();
}

// The two halves are separate so that unlockvault can run the first during the load and the second
// once the list is filled.
void TfrmMain::showfullview() {
    sizefullview();
    revealfullview();
}

void TfrmMain::sizefullview() {
    // 800 x 500, or less on a screen too small for it.
    const int width = std::min(800, svc_.screen.width()), height = std::min(500, svc_.screen.height());
    setBorder(ui::BorderStyle::Sizeable);
    // Lifts the fixed client size that putloginpanel set, without which the window could not take
    // the bounds below.
    setClientSize(std::nullopt);
    minClientSize = kFullViewMinClient;
    // On a 1920 x 1080 screen this gives 800 x 500 at 560, 290; on 640 x 480 it fills the screen
    // from 0, 0.
    setBounds({svc_.screen.width() / 2 - width / 2, svc_.screen.height() / 2 - height / 2, width, height});
    pnlPassword.setPosition(0, 0);
    showmainmenu();
}

// The panel is hidden before show() because FormShow tests it to decide whether the list gets the
// focus.
void TfrmMain::revealfullview() {
    pnlPassword.setVisible(false);
    pnlToolbar.setVisible(true);
    lvwBookmarks.setVisible(true);
    setCaption("Quillory");
    show();
    focusList();
    svc_.app.bringToFront();
}

void TfrmMain::btnPasswordOKClick() {
    // An empty field stands for the default login password from the settings, which is then
    // checked like a typed one.
    if (Edit1.text().empty()) Edit1.setText(settings.defaultLoginPassword);
    const VaultSession::Check check = vault_.checkPassword(Edit1.text());
    if (check != VaultSession::Check::Right) {
        Edit1.clearSecret();
        // Damaged means that the stored check itself cannot be used, so the user is not told that
        // the password was wrong.
        ui::showError(svc_.dialogs, check == VaultSession::Check::Damaged ? kDamagedVerifier
                                                                          : "You have entered an invalid password.");
        // The login window stays in front with its field focused: hidden, it would hand the focus to the
        // window behind, and a password typed again at once would land there in plain text.
        if (visible()) {
            setFocus(Edit1);
            svc_.app.bringToFront();
        }
        return;
    }
    Edit1.clearSecret(); // the password typed stays nowhere once the key is had
    unlockvault();
}

// Opens the full view after a right password, loading the bookmarks only if they are not in
// memory. The inbox is taken last, when the list is loaded and on screen.
void TfrmMain::unlockvault() {
    if (bookmarksLoaded()) {
        showfullview();
    } else {
        // The window takes the full view's size and menu while the stored values are opened (it needs
        // none of them), and the list is filled while it is still hidden, which spares the list
        // window work; then the full view shows, before any message about the load.
        loadbookmarks([this] { sizefullview(); }, [this] { revealfullview(); });
    }
    passwordEntered = true;
    takeInbox();
}

// Cancel does not end the program: the window is only hidden, and the login panel waits for the
// next time it is shown.
void TfrmMain::btnPasswordCancelClick() { hide(); }

void TfrmMain::btnHideClick() { hide(); }

void TfrmMain::lblGoToURLClick() { (void)svc_.shell.open(kMakerHomePage, "", settings.installDir, ShellVerb::Open); }

// The folder of the program's pages: the install folder, or the program's own when none is recorded.
std::string TfrmMain::pageFolder() {
    if (!settings.installDir.empty()) return SettingsStore::withTrailingBackslash(settings.installDir);
    const std::string program = svc_.app.programPath();
    // Keeps everything up to and including the last backslash, so "C:\Apps\ql.exe" gives
    // "C:\Apps\". Without a backslash rfind returns npos, the sum wraps to 0 and the folder is
    // empty.
    return program.substr(0, program.rfind('\\') + 1);
}

void TfrmMain::btnHelpClick() {
    const std::string folder = pageFolder();
    if (!svc_.shell.open(folder + "qlhelp.htm", "", folder, ShellVerb::Open))
        ui::showError(svc_.dialogs, "The help page " + folder + "qlhelp.htm could not be opened.");
}

// Fills the lists from the vault and reports what went wrong. The first callback is handed to the
// vault to run during the load; the second runs once the lists are filled and before any message,
// and may be empty.
void TfrmMain::loadbookmarks(const std::function<void()>& meanwhile, const std::function<void()>& filled) {
    VaultSession::Loaded loaded = vault_.load(meanwhile);
    MainView.assign(std::move(loaded.bookmarks));
    comboGroup.setItems(std::move(loaded.groupRows));
    // The index refers to the rows just set, so it follows setItems, and comboGroupChange then
    // works from that choice.
    comboGroup.setItemIndex(lastusedgroup());
    comboGroupChange(false);
    if (filled) filled();
    // A failed load outranks the counts of unreadable entries, so at most one of these two
    // messages appears. A conversion failure is separate and can follow either.
    if (loaded.failure)
        ui::showError(svc_.dialogs, "Quillory could not read all of your stored bookmarks: " + *loaded.failure +
                                        ".\r\rThe bookmarks that it could read are shown. So that the others are "
                                        "not lost, no change can be saved in this run: close Quillory and start "
                                        "it again.");
    else if (loaded.unreadableBookmarks || loaded.unreadableGroups)
        svc_.dialogs.message(ui::MessageKind::Warning,
                             unreadableText(loaded.unreadableBookmarks, loaded.unreadableGroups),
                             ui::MessageButtons::Ok);
    if (loaded.conversionFailure)
        ui::showError(svc_.dialogs, "Your bookmarks could not be written in the new form: " +
                                        *loaded.conversionFailure + "\r\rQuillory tries again at the next save.");
}

void TfrmMain::savebookmarks() { vault_.save(contents()); }

// Passes the whole list and all group rows, not just the new entries.
void TfrmMain::saveAddedBookmarks() { vault_.saveAdded(MainView.all(), comboGroup.items()); }

void TfrmMain::changePassword(const std::string& newPassword) { vault_.changePassword(newPassword, contents()); }

// Saves, asks, and stops the timers once closing is agreed. With the login panel up there is
// nothing to save, because forgetvault has dealt with the changes already.
void TfrmMain::FormCloseQuery(bool& canClose) {
    bool confirmed = closingConfirmed;
    if (!pnlPassword.visible()) {
        try {
            savebookmarks();
        } catch (const SaveBlocked& e) {
            // The changes cannot be kept; the program must still be able to end.
            if (!ui::confirm(svc_.dialogs, std::string(e.what()) + "\r\rClose Quillory without saving your changes?")) {
                canClose = false;
                return;
            }
            // Agreeing to close without saving counts as the answer to the closing question too,
            // so it is not asked twice.
            confirmed = true;
        }
    }
    // Once closing has been confirmed, a later query asks nothing more, though the full view is
    // still saved above.
    if (closingConfirmed) return;
    if (!confirmed && !ui::confirm(svc_.dialogs, pnlPassword.visible() ? kCloseFromLogin : kCloseFromFullView)) {
        canClose = false;
        return;
    }
    // Stopped so that no timer brings the window back or locks the vault while the program is
    // ending.
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);
    TimerLock.setEnabled(false);
    frmReminder.Timer1.setEnabled(false);
    closingConfirmed = true;
}

} // namespace ql
