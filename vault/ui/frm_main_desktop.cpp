// The vault on the desktop: the global hot keys, the notification-area icon, capture of the
// browser's current page, opening bookmarks with the reminder, and the Options dialog.
#include "frm_main.h"

#include "frm_password.h"
#include <vault/browsers/reply_parser.h>
#include <vault/core/launch.h>

#include <platform/text.h>

namespace ql {
namespace {

// Marks a capture as running for the life of a scope, so that another one waits.
class CaptureScope {
public:
    explicit CaptureScope(bool& running) : running_(running) { running_ = true; }
    ~CaptureScope() { running_ = false; }
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;

private:
    bool& running_;
};

const char* const kTopic = "WWW_GetWindowInfo";
const char* const kItem = "0xFFFFFFFF"; // the browser's window that is in front
constexpr unsigned kDdeTimeoutMs = 10000;
constexpr unsigned kBrowserTimeoutMs = 3000; // for every connected browser's answer together
constexpr unsigned kPipeIntervalMs = 20;     // how often the browsers' pages are looked for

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
        std::optional<std::string> password =
            askChangedPassword(svc_.dialogs, [this](const std::string& typed) { return vault_.isPassword(typed); });
        if (!password) return;
        changePassword(*password);
        ui::inform(svc_.dialogs, "New password successfully entered. Your bookmarks are now encrypted with the new "
                                 "password.");
    };
    frmOptions.onOK = [this] { savebookmarks(); };
}

void TfrmMain::registerHotKeys() {
    std::vector<std::string> refused;
    for (auto [id, text] : {std::pair{0, &settings.activateKey}, std::pair{1, &settings.favoriteKey}}) {
        const Shortcut s = parseShortcut(*text, svc_.keyNames);
        // A text that names no key registers nothing; that is not a failure.
        const bool inForce = s.key != 0 && svc_.app.registerHotKey(id, s.key, s.modifiers);
        if (s.key != 0 && !inForce) refused.push_back(shortcutText(s, svc_.keyNames));
        if (id == 0) unhideKeyInForce_ = inForce;
    }
    hotKeyRefused_ = !refused.empty();
    showTrayIcon();
    if (refused.empty()) return;
    const bool one = refused.size() == 1;
    const std::string keys = one ? refused[0] : refused[0] + " and " + refused[1];
    svc_.dialogs.message(ui::MessageKind::Warning,
                         std::string(one ? "The hot key " : "The hot keys ") + keys + " could not be registered: " +
                             (one ? "another program uses it." : "another program uses them.") +
                             "\r\rFor this run, Quillory shows its icon in the notification area instead. You can "
                             "choose other hot keys in Options.",
                         ui::MessageButtons::Ok);
}

void TfrmMain::unregisterHotKeys() {
    svc_.app.unregisterHotKey(0);
    svc_.app.unregisterHotKey(1);
}

// The icon as the "Icon" setting asks, and also whenever the vault could not be shown otherwise or a
// hot key is missing; the stored setting stays as the user chose it.
void TfrmMain::showTrayIcon() { KVTrayIcon.setActive(settings.icon || !unhideKeyInForce_ || hotKeyRefused_); }

// Showing from the hot key or the icon: locked, unless the password is remembered for the run.
void TfrmMain::Activate1Click() {
    // The icon, like a hot key, reaches the program inside a modal loop.
    if (svc_.dialogs.modalDepth() > 0) {
        svc_.dialogs.bringModalToFront();
        return;
    }
    showloginpanel();
    show();
    svc_.app.restore();
    svc_.app.bringToFront();
}

void TfrmMain::WMHotKey(int id) {
    // Hot keys arrive inside every modal loop. While a dialog or message box of ours is up, the key
    // only brings it to the front: hiding would lock the window under a dialog that still works, and
    // a capture would change the lists under a dialog that is about to write them.
    if (svc_.dialogs.modalDepth() > 0) {
        svc_.dialogs.bringModalToFront();
        return;
    }
    if (capturing_) return; // a capture waiting on a browser (DDE runs a message loop) is not started twice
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
    // Locked, a capture goes into the inbox when the vault has its key pair; a vault that never had
    // one (never unlocked by this version) still asks for the password first.
    if (!bookmarksLoaded() && !lockedCaptureReady()) {
        askPasswordBeforeCapture();
        return;
    }
    const CaptureScope scope(capturing_);
    capture();
}

void TfrmMain::askPasswordBeforeCapture() {
    svc_.dialogs.message(ui::MessageKind::Warning,
                         "You have not entered your password.\rYou must first enter the password before adding new "
                         "bookmark.\rClick OK and enter your password.",
                         ui::MessageButtons::Ok);
    Activate1Click();
}

void TfrmMain::capture() {
    struct Source {
        const char* name; // DDE service, or empty for the AOL window scan and the connected browsers
        const char* failure;
        std::optional<PageReply> page;
        ui::CheckBox* box;
        std::string browser; // a browser connected through the extension
    };
    const std::vector<ui::CheckBox*> boxes = frmBoth.rows();
    std::vector<Source> sources = {
        {"Netscape", "Failure during DDE linkage with Netscape", std::nullopt, boxes[0], {}},
        {"IExplore", "Failure during DDE linkage with Internet Explorer", std::nullopt, boxes[1], {}},
        {"", "", std::nullopt, boxes[2], {}}};
    for (std::size_t i = 0; i < 2; ++i) {
        Source& s = sources[i];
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
            if (text == "Keyword" || text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0)
                AOLTakeNext = true;
            return true;
        });
        break;
    }
    if (!AOLAddress.empty()) sources[2].page = PageReply{AOLAddress, AOLAddress};

    // Then each browser connected through the extension, named by it.
    if (browserHosts_) {
        std::size_t row = 3;
        for (BrowserHosts::Tab& tab :
             browserHosts_->activeTabs(kBrowserTimeoutMs, [this] { return svc_.timers.nowMs(); })) {
            if (row >= boxes.size()) break;
            std::optional<PageReply> page;
            if (tab.page) page = PageReply{tab.page->address, tab.page->title};
            sources.push_back({"", "", page, boxes[row++], tab.browser});
        }
    }

    int withPage = 0;
    for (const Source& s : sources) withPage += s.page.has_value();
    std::vector<bool> chosen(sources.size(), true);
    if (withPage >= 2) {
        for (ui::CheckBox* box : boxes) {
            box->setChecked(false);
            box->setVisible(false);
        }
        for (Source& s : sources) {
            if (!s.page) continue;
            s.box->setCaption(s.browser.empty() ? s.page->address : s.browser + ": " + s.page->address);
            s.box->setVisible(true);
        }
        frmBoth.layoutRows();
        if (svc_.dialogs.showModal(frmBoth) != ui::ModalResult::Ok) return;
        for (std::size_t i = 0; i < sources.size(); ++i) chosen[i] = sources[i].box->checked();
    }

    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        if (!s.page || !chosen[i]) continue;
        (void)addCapturedPage(*s.page, {});
    }
}

std::string TfrmMain::captureGroup() const { return comboGroup.itemIndex() == 1 ? std::string() : comboGroup.text(); }

void TfrmMain::confirmCapture(const std::string& text, const CaptureTold& beforeTold) {
    if (beforeTold) beforeTold(text, true);
    if (settings.messages) {
        svc_.app.bringToFront();
        ui::inform(svc_.dialogs, text);
    }
}

TfrmMain::CaptureOutcome TfrmMain::addCapturedPage(const PageReply& page, const CaptureTold& beforeTold) {
    if (!bookmarksLoaded()) return depositLockedPage(page, beforeTold);
    const bool present = captureDuplicate(page.address);
    CaptureOutcome outcome = CaptureOutcome::Added;
    if (present) {
        const std::string text = "This bookmark is already in your Quillory list.";
        if (beforeTold) beforeTold(text, true);
        svc_.app.bringToFront();
        ui::inform(svc_.dialogs, text);
        outcome = CaptureOutcome::Present;
    } else {
        const Bookmark added{page.address, page.title, "", "", captureGroup()};
        // The visible row is the master row's copy, group included, so that editing or
        // removing it finds its master row.
        MainView.add(added);
        showAdded({lvwBookmarks.addRow(rowOf(added))});
        saveAddedBookmarks();
        // Told once it is stored: a save that fails ends the capture with its own message instead.
        confirmCapture(page.address + " has been added to your Quillory.", beforeTold);
    }
    svc_.app.beep();
    return outcome;
}

void TfrmMain::attachPipe(PipeServer& pipe) {
    browserHosts_ = std::make_unique<BrowserHosts>(&pipe);
    if (!browserHosts_->listening()) return;
    pipeTimer_ = std::make_unique<ui::Timer>(svc_.timers, kPipeIntervalMs);
    pipeTimer_->onTimer = [this] { takeBrowserPages(); };
    pipeTimer_->setEnabled(true);
}

// A page that a browser's button sent, taken as the capture hot key takes a browser's answer. While a
// dialog of ours or a capture is up, pages wait, as hot keys do.
void TfrmMain::takeBrowserPages() {
    if (!browserHosts_) return;
    browserHosts_->pump();
    if (svc_.dialogs.modalDepth() > 0 || capturing_) return;
    std::vector<BrowserHosts::Added> pages = browserHosts_->takeAdded();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const BrowserHosts::Added& p = pages[i];
        if (!bookmarksLoaded() && !lockedCaptureReady()) {
            browserHosts_->answer(p, false,
                                  "Quillory is locked: enter your password in Quillory, then add the page again.");
            if (i + 1 < pages.size()) continue;
            askPasswordBeforeCapture();
            return;
        }
        const CaptureScope scope(capturing_);
        bool answered = false;
        try {
            (void)addCapturedPage({p.page.address, p.page.title}, [&](const std::string& text, bool taken) {
                browserHosts_->answer(p, taken, text);
                answered = true;
            });
        } catch (const std::exception& e) {
            if (!answered) browserHosts_->answer(p, false, std::string("Quillory could not add the page: ") + e.what());
            throw;
        }
    }
}

void TfrmMain::lvwBookmarksDblClick() {
    const int selected = lvwBookmarks.firstSelected();
    if (selected >= 0) {
        Bookmark b = bookmarkOf(lvwBookmarks.row(selected));
        // Bookmarks come from files that others wrote: anything but a web address is opened only when confirmed.
        if (isWebAddress(b.site) ||
            ui::confirm(svc_.dialogs, "This bookmark does not hold a web address:\r\r" + b.site +
                                          "\r\rOpening it may start a program or open a file on this computer. Are "
                                          "you sure that you want to open it?")) {
            if (settings.showUser && !b.userName.empty()) {
                // The window hides first: the lock that this may bring closes any reminder up, and
                // this one comes after it, to stay until its CLOSE or the next lock.
                btnHideClick();
                frmReminder.edtUserName.setText(b.userName);
                frmReminder.edtPassword.setText(b.password);
                frmReminder.show();
            }
            openAddress(b.site);
        }
        wipeBookmark(b); // the copy outlives the lock that the hide may have brought
    }
    if (settings.autoHide) btnHideClick();
}

namespace {
// An address as a message names it: a very long one is cut.
std::string named(const std::string& address) {
    constexpr std::size_t kShown = 300;
    return address.size() <= kShown ? address : address.substr(0, kShown) + "...";
}
} // namespace

void TfrmMain::openAddress(const std::string& stored) {
    const std::string address = addressToOpen(stored);
    const std::string& browser = settings.defBrowser;
    // Cut short, an address would open another page than the one stored.
    if (!addressFits(browser, address)) {
        ui::showError(svc_.dialogs, "The address of this bookmark is too long to be opened: it has " +
                                        std::to_string(address.size()) +
                                        " characters, and Windows hands a program at "
                                        "most " +
                                        std::to_string(kCommandLineLimit) + ", its own path included.");
        return;
    }
    // The address goes to a chosen browser as one argument, so that it cannot add arguments of its own.
    if (!browser.empty()) {
        if (!svc_.shell.open(browser, quoteArgument(address), "", ShellVerb::Default))
            ui::showError(svc_.dialogs,
                          "The browser " + browser + " could not be started to open " + named(address) + ".");
    } else if (!svc_.shell.open(address, "", "", ShellVerb::Default)) {
        ui::showError(svc_.dialogs, "The address " + named(address) + " could not be opened.");
    }
}

void TfrmMain::btnOptionsClick() {
    if (frmOptions.cbxLoadOnStartup.checked()) settingsStore_.writeStartupCommand(svc_.app.programPath());
    // The stored hot keys and confirmation; the run's copies of the rest. The icon box shows the
    // user's choice, not an icon shown for this run only because a hot key is missing.
    const VaultSettings stored = settingsStore_.readAll();
    VaultSettings shown = settings;
    shown.messages = stored.messages;
    shown.activateKey = stored.activateKey;
    shown.favoriteKey = stored.favoriteKey;
    frmOptions.setValues({shown, !settingsStore_.readStartupCommand().empty()}, svc_.keyNames);
    std::vector<std::string> connected;
    if (browserHosts_) {
        browserHosts_->pump();
        for (const BrowserHosts::Host& h : browserHosts_->hosts()) connected.push_back(h.browser);
    }
    frmOptions.setConnectedBrowsers(connected);
    const int fontBefore = settingsStore_.readFontSize();

    // While the dialog is open the hot keys are free, so that typing one into a hot-key field sets the
    // field instead of firing the key. The ones in force afterwards are registered again, whatever happens.
    unregisterHotKeys();
    try {
        if (svc_.dialogs.showModal(frmOptions) == ui::ModalResult::Ok)
            applyOptions(frmOptions.values(settings, svc_.keyNames).settings);
    } catch (...) {
        registerHotKeys();
        throw;
    }
    registerHotKeys();

    if (frmOptions.cbxLoadOnStartup.checked())
        settingsStore_.writeStartupCommand(svc_.app.programPath());
    else
        settingsStore_.removeStartupCommand();
    if (settingsStore_.readFontSize() != fontBefore) {
        listFontSize = settingsStore_.readFontSize();
        checkFontSizeItems();
    }
}

// The settings are written first; the main window's copies change only when every write worked.
// A new password was already written with the whole store under its key when it was chosen.
void TfrmMain::applyOptions(const VaultSettings& chosen) {
    settingsStore_.writeAll(chosen);
    settings = chosen;
    applyPasswordMask();
}

} // namespace ql
