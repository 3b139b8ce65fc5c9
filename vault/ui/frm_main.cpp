#include "frm_main.h"

#include "frm_password.h"

#include <algorithm>

namespace ql {
namespace {

const char* const kCloseFromLogin =
    "Closing Quillory at this point means you will not be able to use it again until you restart the program.\r"
    "You can logon, then click the \"HIDE\" button to hide it temporarily.\r\r"
    "Are you sure that you want to close Quillory?";
const char* const kCloseFromFullView =
    "Tip: If you close Quillory you will not be able to use it again until you restart the program.\r"
    "You can click the \"HIDE\" button to hide it temporarily.\r\r"
    "Are you sure that you want to close Quillory?";
const char* const kSavingBlocked =
    "Quillory stopped reading your bookmarks at one that it cannot decrypt, so the bookmarks after it are not "
    "shown.\r\rTo keep them safe, Quillory will save no changes until it is restarted.";

std::vector<std::string> groupRows(std::vector<std::string> groups) {
    sortGroupNames(groups);
    groups.insert(groups.begin(), {"<Default>", "<All>"});
    return groups;
}

} // namespace

TfrmMain::TfrmMain(VaultServices services)
    : ui::Form("frmMain"), Timer1(services.timers, 1000), Timer2(services.timers, 1000), Timer3(services.timers, 500),
      svc_(services), store_(services.registry), settingsStore_(services.registry, services.files) {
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
    for (ui::Control* c : std::initializer_list<ui::Control*>{&lblEnterPassword, &Edit1, &btnPasswordOK, &btnPasswordCancel})
        pnlPassword.add(*c);

    // Toolbar, group selector and the visible list.
    pnlToolbar.setBounds({0, 0, 784, 42});
    pnlToolbar.anchors = AnchorLeft | AnchorTop | AnchorRight;
    btnHide.setCaption("Hide");
    btnHide.setBounds({8, 8, 72, 27});
    btnHide.onClick = [this] { btnHideClick(); };
    lblGroup.setText("Group:");
    lblGroup.setBounds({520, 13, 44, 16});
    lblGroup.anchors = AnchorTop | AnchorRight;
    comboGroup.setBounds({566, 9, 210, 23});
    comboGroup.anchors = AnchorTop | AnchorRight;
    comboGroup.onChange = [this] { comboGroupChange(true); };
    for (ui::Control* c : std::initializer_list<ui::Control*>{&btnHide, &lblGroup, &comboGroup}) pnlToolbar.add(*c);

    lvwBookmarks.columns = {{"Web Site", 280}, {"Description", 250}, {"User Name", 95}, {"Password", 90}, {"Group", 100}};
    lvwBookmarks.sorted = true;
    lvwBookmarks.boldHeader = true;
    lvwBookmarks.setBounds({0, 42, 784, 399});
    lvwBookmarks.anchors = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom;
    MainView.columns = {{"Site", 270}, {"Description", 235}, {"User Name", 65}, {"Password", 62}, {"Group", 80}};
    MainView.setVisible(false);

    // The panel comes last so that it stands in front of the toolbar.
    add(pnlToolbar);
    add(lvwBookmarks);
    add(pnlPassword);

    buildMenu();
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
    onShow = [this] { FormShow(); };
    onHide = [this] { FormHide(); };
    onCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    onClose = [this] { svc_.app.terminate(); };
    FormCreate();
}

void TfrmMain::buildMenu() {
    ui::MenuItem& file = menu.add("&File", "File1");
    file.add("&Hide", "Hide1", [this] { btnHideClick(); });
    file.separator();
    file.add("E&xit", "Exit1", [this] { close(); });

    ui::MenuItem& edit = menu.add("&Edit", "Edit4");
    ui::MenuItem& fontSize = edit.add("&Font Size", "FontSize1");
    fontSize.add("8", "N81", [this] { N81Click(); });
    fontSize.add("10", "N101", [this] { N101Click(); });
    fontSize.add("12", "N121", [this] { N121Click(); });

    menu.add("&Bookmarks", "Bookmarks1");
    menu.add("&Groups", "Groups1");

    ui::MenuItem& help = menu.add("&Help", "Help1");
    help.add("", "lblGoToURL1", [this] { lblGoToURLClick(); });

    ui::MenuItem& about = menu.add("&About", "About1");
    about.add("", "lblGoToURL2", [this] { lblGoToURLClick(); });
}

void TfrmMain::FormCreate() {
    hidemainmenu();
    menu.find("lblGoToURL1")->caption = kMakerHomePage;
    menu.find("lblGoToURL2")->caption = kMakerHomePage;
    menuChanged();
    Timer3.setEnabled(true);
}

void TfrmMain::FormShow() {
    listFontSize = settingsStore_.readFontSize();
    checkFontSizeItems();
}

void TfrmMain::FormHide() { showloginpanel(); }

void TfrmMain::checkFontSizeItems() {
    const int size = listFontSize == 10 || listFontSize == 12 ? listFontSize : 8;
    menu.find("N81")->checked = size == 8;
    menu.find("N101")->checked = size == 10;
    menu.find("N121")->checked = size == 12;
    menuChanged();
}

void TfrmMain::hidemainmenu() {
    for (auto& item : menu.items) item->visible = false;
    menuChanged();
}

void TfrmMain::showmainmenu() {
    for (auto& item : menu.items) item->visible = true;
    menuChanged();
}

void TfrmMain::initprogram() {
    passwordEntered = closingConfirmed = bookmarksLoaded = false;
    store_.recoverInterruptedSave();
    settings = settingsStore_.readAll();
    storedPassword = store_.readVerifier();
    listFontSize = settingsStore_.readFontSize();
    lvwBookmarks.setFont({"Arial", listFontSize, false, false});

    if (storedPassword.empty()) runFirstRun();

    onMinimize = [this] { btnHideClick(); };
    savebookmarks();

    // A first run sets up the group selector whether or not it stays hidden.
    if (firstRunStored_) {
        if (comboGroup.itemCount() <= 1) comboGroup.setItems({"<Default>", "<All>"});
        comboGroup.setItemIndex(lastusedgroup());
        comboGroupChange(true);
    }
    std::vector<std::string> args = svc_.app.arguments();
    std::string first = args.empty() ? "" : args[0];
    std::transform(first.begin(), first.end(), first.begin(), [](unsigned char c) { return std::toupper(c); });
    if (first == "/S")
        setWindowState(ui::WindowState::Minimized);
    else if (firstRunStored_)
        Timer2.setEnabled(true);
    else
        Timer1.setEnabled(true);
}

void TfrmMain::runFirstRun() {
    std::optional<std::string> password = askNewPassword(svc_.dialogs);
    if (!password) return;
    NewVerifier verifier = makeVerifier(*password, svc_.kdf);
    store_.writeVerifier(verifier.text);
    storedPassword = verifier.text;
    key_ = std::move(verifier.key);

    const Bookmark sample{kMakerHomePage, "Korvath Software", "", "", ""};
    MainView.addRow(rowOf(sample));
    lvwBookmarks.addRow(rowOf(sample));

    const std::string folder = settings.installDir.empty()
                                   ? svc_.app.programPath().substr(0, svc_.app.programPath().rfind('\\') + 1)
                                   : SettingsStore::withTrailingBackslash(settings.installDir);
    (void)svc_.shell.open(folder + "qlabout.htm", "", folder); // a missing page is no reason to stop
    settingsStore_.writeStartupCommand(svc_.app.programPath());
    bookmarksLoaded = true;
    firstRunStored_ = true;
}

void TfrmMain::showloginpanel() {
    if (settings.keepPass && passwordEntered) return;
    const ui::Rect& panel = pnlPassword.bounds();
    const int left = svc_.screen.width() / 2 - panel.width / 2;
    const int top = svc_.screen.height() / 2 - panel.height / 2;
    Edit1.setText("");
    pnlPassword.setPosition(0, 0);
    hidemainmenu();
    pnlPassword.setVisible(true);
    pnlPassword.bringToFront();
    setBounds({left, top, panel.width + 8, panel.height + 30});
    setCaption("Enter Password");
    setFocus(Edit1);
    setWindowState(ui::WindowState::Normal);
    if (visible()) svc_.app.bringToFront();
}

void TfrmMain::showfullview() {
    const int width = 800, height = 500;
    setBounds({svc_.screen.width() / 2 - width / 2, svc_.screen.height() / 2 - height / 2, width, height});
    pnlPassword.setPosition(0, 0);
    showmainmenu();
    pnlPassword.setVisible(false);
    setCaption("Quillory");
    show();
    setFocus(lvwBookmarks);
    svc_.app.bringToFront();
}

bool TfrmMain::checkPassword(const std::string& typed) {
    if (storedPassword.empty()) return false;
    if (isCurrentVerifier(storedPassword)) {
        std::optional<VaultKey> key = unlockVerifier(typed, storedPassword);
        if (!key) return false;
        if (!key_) key_ = std::move(key);
        return true;
    }
    return BookmarkStore::legacyMarker(storedPassword, typed).has_value();
}

void TfrmMain::btnPasswordOKClick() {
    if (Edit1.text().empty()) Edit1.setText(settings.defaultLoginPassword);
    const std::string typed = Edit1.text();
    if (!checkPassword(typed)) {
        Edit1.setText("");
        ui::showError(svc_.dialogs, "You have entered an invalid password.");
        btnHideClick();
        return;
    }
    if (!bookmarksLoaded) {
        if (isCurrentVerifier(storedPassword))
            loadbookmarks();
        else
            loadLegacyStore(typed);
    }
    showfullview();
    passwordEntered = true;
}

void TfrmMain::btnPasswordCancelClick() { hide(); }

void TfrmMain::btnHideClick() { hide(); }

void TfrmMain::lblGoToURLClick() { (void)svc_.shell.open(kMakerHomePage, "", settings.installDir); }

void TfrmMain::loadbookmarks() {
    bookmarksLoaded = true;
    storedPassword = store_.readVerifier();
    showLoad(store_.load(*key_));
}

// An old store is read with the marker that its verifier reveals, and at once written again in the
// current form under a new verifier of the same password, in one save.
void TfrmMain::loadLegacyStore(const std::string& typed) {
    bookmarksLoaded = true;
    const char marker = *BookmarkStore::legacyMarker(storedPassword, typed);
    LoadResult result = store_.loadLegacy(storedPassword, marker);
    if (result.complete) {
        std::optional<std::string> lastGroup = store_.readLegacyLastGroup(storedPassword, marker);
        NewVerifier verifier = makeVerifier(typed, svc_.kdf);
        StoreContents contents{result.bookmarks, groupRows(result.groups)};
        store_.save(verifier.key, contents, &verifier.text);
        storedPassword = verifier.text;
        key_ = std::move(verifier.key);
        if (lastGroup) store_.writeLastGroup(*key_, *lastGroup);
    }
    showLoad(std::move(result));
}

void TfrmMain::showLoad(LoadResult result) {
    std::vector<ui::ListView::Row> rows;
    rows.reserve(result.bookmarks.size());
    for (const Bookmark& b : result.bookmarks) rows.push_back(rowOf(b));
    MainView.setRows(std::move(rows));
    if (!result.complete) {
        ui::showError(svc_.dialogs, "Error: Cannot decrypt favorites based on password.");
        savingBlocked_ = true;
        svc_.dialogs.message(ui::MessageKind::Warning, kSavingBlocked, ui::MessageButtons::Ok);
        // The group list stays as it was; only the built-in rows that the lists rely on are added.
        if (comboGroup.indexOf("<All>") < 0) comboGroup.setItems({"<Default>", "<All>"});
        return;
    }
    comboGroup.setItems(groupRows(std::move(result.groups)));
    comboGroup.setItemIndex(lastusedgroup());
    comboGroupChange(false);
}

void TfrmMain::savebookmarks() {
    if (!bookmarksLoaded || savingBlocked_ || !key_) return;
    store_.save(*key_, StoreContents{masterBookmarks(), comboGroup.items()});
}

void TfrmMain::changePassword(const std::string& newPassword) {
    if (savingBlocked_)
        throw std::runtime_error("The password cannot be changed while some bookmarks could not be read.");
    NewVerifier verifier = makeVerifier(newPassword, svc_.kdf);
    if (bookmarksLoaded)
        store_.save(verifier.key, StoreContents{masterBookmarks(), comboGroup.items()}, &verifier.text);
    else
        store_.writeVerifier(verifier.text);
    storedPassword = verifier.text;
    key_ = std::move(verifier.key);
    if (bookmarksLoaded) store_.writeLastGroup(*key_, comboGroup.text());
}

void TfrmMain::FormCloseQuery(bool& canClose) {
    if (!pnlPassword.visible()) savebookmarks();
    if (closingConfirmed) return;
    if (!ui::confirm(svc_.dialogs, pnlPassword.visible() ? kCloseFromLogin : kCloseFromFullView)) {
        canClose = false;
        return;
    }
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);
    closingConfirmed = true;
}

void TfrmMain::comboGroupChange(bool recordLastGroup) {
    const std::string& shown = comboGroup.text();
    std::vector<ui::ListView::Row> rows;
    for (int i = 0; i < MainView.rowCount(); ++i) {
        const ui::ListView::Row& row = MainView.row(i);
        const std::string& group = row[4];
        // Three separate tests, each adding a copy: "<All>" shows a bookmark of group "<All>" twice.
        if (shown == "<All>") rows.push_back(row);
        if (group == shown) rows.push_back(row);
        if (shown == "<Default>" && group.compare("   ") <= 0) rows.push_back(row); // compares unsigned bytes
    }
    lvwBookmarks.setRows(std::move(rows));
    if (recordLastGroup && key_ && !savingBlocked_) store_.writeLastGroup(*key_, shown);
}

int TfrmMain::lastusedgroup() {
    if (!key_) return 1;
    std::optional<std::string> last = store_.readLastGroup(*key_);
    if (!last || last->empty()) return 1;
    const auto& items = comboGroup.items();
    auto it = std::find(items.begin(), items.end(), *last);
    return it == items.end() ? 1 : static_cast<int>(it - items.begin());
}

void TfrmMain::setListFontSize(int size) {
    lvwBookmarks.setFont({"Arial", size, false, false});
    settingsStore_.writeFontSize(size);
    listFontSize = size;
    checkFontSizeItems();
}

Bookmark TfrmMain::bookmarkOf(const ui::ListView::Row& row) { return Bookmark{row[0], row[1], row[2], row[3], row[4]}; }

ui::ListView::Row TfrmMain::rowOf(const Bookmark& b) { return {b.site, b.description, b.userName, b.password, b.group}; }

std::vector<Bookmark> TfrmMain::masterBookmarks() const {
    std::vector<Bookmark> out;
    out.reserve(static_cast<std::size_t>(MainView.rowCount()));
    for (int i = 0; i < MainView.rowCount(); ++i) out.push_back(bookmarkOf(MainView.row(i)));
    return out;
}

} // namespace ql
