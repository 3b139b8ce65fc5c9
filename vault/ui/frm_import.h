// The import dialog: one page per source, each listing its candidates with a check box per row.
// It only collects; the main window's import command opens it and merges what was ticked.
//
// Settings it keeps (besides the Netscape profile cache and "NSUserNum" of netscape_profiles.h):
//     HKEY_LOCAL_MACHINE "Software\zov"  "Browser"   the page active at the last Cancel: "AOL", "IE",
//                                                    "Netscape" or "Browsers" (today's browsers); read
//                                                    when the dialog is built
//     HKEY_CURRENT_USER  "Software\zov"  "AolCheck"  "no" once the AOL notice is not to be shown again
// It is made once and keeps its lists, ticks and the removal box from one use to the next.
#pragma once

#include <vault/import/aol_import.h>
#include <vault/import/aol_installation.h>
#include <vault/import/browser_import.h>
#include <vault/import/favorites.h>
#include <vault/import/import_merge.h>
#include <vault/import/netscape_bookmarks.h>
#include <vault/import/netscape_profiles.h>

#include <platform/desktop.h>
#include <platform/folders.h>
#include <platform/registry.h>
#include <platform/registry_subkeys.h>
#include <platform/system_folders.h>
#include <widgets/widgets.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ql {

struct ImportServices {
    Registry& registry;
    RegistrySubkeys& subkeys;
    Folders& folders;
    WindowTexts& windows;
    ui::Dialogs& dialogs;
    ui::Application& app;
    // Where today's browsers keep their profiles, and the temporary folder for the copies of Firefox's
    // databases. Without it the page of today's browsers finds none.
    SystemFolders* system = nullptr;
    // The scratch folders for those copies; by default folders in the system's temporary folder.
    ScratchFolders* scratch = nullptr;
};

inline constexpr const char* kAolRunningFirstLine = "AOL is running.";
inline constexpr const char* kAolRunningSecondLine = "The \"Remove Bookmarks From Browser\" is disabled.";
inline constexpr const char* kRemovalDisabledHint = "(This is disabled when AOL is running)";
inline constexpr const char* kBrowsersRemovalHint =
    "(Chrome, Edge and Firefox keep and sync their own bookmarks, so nothing is removed from them)";
inline constexpr const char* kNoBrowserFound =
    "No browser was found: Chrome, Edge, Brave, Vivaldi, Opera, Chromium and Firefox keep no bookmarks for this "
    "Windows user.";

// The notice shown when the AOL client is running; its result is Ok when "Show me this message next
// time..." is ticked, Cancel otherwise.
class TfrmShowAgain : public ui::Form {
public:
    TfrmShowAgain();
    ui::Label Memo1{"Memo1"};
    ui::CheckBox cbxShowAgain{"cbxShowAgain"};
    ui::Button btnAOLOK{"btnAOLOK"};
    void btnAOLOKClick();
};

class TfrmImport : public ui::Form {
public:
    explicit TfrmImport(ImportServices services);

    ui::PageControl ImportPages{"ImportPages"};
    ui::TabSheet AOL{"AOL", "Import from AOL"};
    ui::TabSheet IE{"IE", "Import from Internet Explorer"};
    ui::TabSheet MSN{"MSN", "Import from MSN"}; // holds nothing and is never shown
    ui::TabSheet Netscape{"Netscape", "Import from Netscape"};
    ui::TabSheet Browsers{"Browsers", "Import from Chrome, Edge, Firefox"};

    // The AOL page (frm_import_aol.cpp). A row of its list is tagged with its favorite's place in the
    // favorites listed, whose position in the favorites read names it for the removal.
    ui::Label lblAOLVersionCaption{"lblAOLVersionCaption"}, lblAOLVersion{"lblAOLVersion"};
    ui::Label lblAOLMember{"lblAOLMember"};
    ui::ComboBox comboAOLMemberFolders{"comboAOLMemberFolders"};
    ui::CheckBox cbxHttpType{"cbxHttpType"}, cbxAOLType{"cbxAOLType"};
    ui::ListView lvwAOLBookmarks{"lvwAOLBookmarks"};
    ui::Button btnAOLSelectAll{"btnAOLSelectAll"}, btnAOLDeselectAll{"btnAOLDeselectAll"};

    // The Internet Explorer page.
    ui::Label lblIEFolder{"lblIEFolder"};
    ui::Edit folderluIE{"folderluIE"};
    ui::Button btnIEFolder{"btnIEFolder"}; // the folder box's picker
    ui::Button btnIEReload{"btnIEReload"};
    ui::ListView lvwIEBookmarks{"lvwIEBookmarks"};
    ui::Button btnIESelectAll{"btnIESelectAll"}, btnIEDeselectAll{"btnIEDeselectAll"};

    // The Netscape page. The profile grid is a list of one row per profile (the heading row is the
    // list's header): row i is the grid's row i + 1.
    ui::Label lblNSFolder{"lblNSFolder"};
    ui::Edit folderLuNS{"folderLuNS"};
    ui::Button btnNSFolder{"btnNSFolder"};
    ui::Label lblDrives{"lblDrives"};
    ui::ComboBox cbxDrives{"cbxDrives"};
    ui::Button btnNSFind{"btnNSFind"};
    ui::Button btnNSChooseFile{"btnNSChooseFile"};
    ui::ListView gridNSUserProfiles{"gridNSUserProfiles"};
    ui::Label lblSelectedProfile{"lblSelectedProfile"};
    ui::Edit edtSelectedProfile{"edtSelectedProfile"};
    ui::Label lblNSBookmarks{"lblNSBookmarks"};
    ui::ListView lvwNSBookmarks{"lvwNSBookmarks"};
    ui::Button btnNSSelectAll{"btnNSSelectAll"}, btnNSDeselectAll{"btnNSDeselectAll"};

    // The page of today's browsers (frm_import_browsers.cpp): every profile found, and the bookmarks of
    // the chosen one. A row of either list is tagged with its profile's or its bookmark's position.
    ui::Label lblBrowserProfiles{"lblBrowserProfiles"};
    ui::ListView lvwBrowserProfiles{"lvwBrowserProfiles"};
    ui::Button btnBrowserReload{"btnBrowserReload"};
    ui::Label lblBrowserNote{"lblBrowserNote"};
    ui::Label lblBrowserBookmarks{"lblBrowserBookmarks"};
    ui::ListView lvwBrowserBookmarks{"lvwBrowserBookmarks"};
    ui::Button btnBrowserSelectAll{"btnBrowserSelectAll"}, btnBrowserDeselectAll{"btnBrowserDeselectAll"};

    // The button bar and the panel shown during long work.
    ui::CheckBox cbxRemoveFromBrowser{"cbxRemoveFromBrowser"};
    ui::Button btnImportNow{"btnImportNow"}, btnCancel{"btnCancel"};
    ui::Panel pnlOneMoment{"pnlOneMoment"};
    ui::Label lblOneMoment{"lblOneMoment"};

    TfrmShowAgain frmShowAgain;

    // A folder picked in a folder box, for the main window's IEPath and NetscapePath.
    std::function<void(const std::string&)> onIEFolderPicked, onNetscapeFolderPicked;
    // The AOL favorites read for the page; the import command removes from them and closes them.
    AolFavorites aolFavorites;

    enum class ImportResult { None, Import, Cancel };
    bool netscapeLoaded = false;
    bool aolLoaded = false;
    bool browsersLoaded = false; // read again at every opening that shows the page
    ImportResult importResult = ImportResult::None;

    void FormCreate();
    void FormShow();
    void FormClose();
    void ImportPagesChange();
    void cbxRemoveFromBrowserClick();
    void ShowAolRunningNotice();
    [[nodiscard]] bool AolNoticeWanted();
    void SetAolNoticeWanted(bool wanted);
    void RememberImportPage();

    void btnIEReloadClick();
    void folderluIEAfterLookup(const std::string& folder);
    void selectAll(ui::ListView& list, bool ticked);
    void btnImportNowClick();
    void btnCancelClick();

    void LoadNetscapePage();
    // False when the selected row's file could not be read (which it shows).
    bool LoadNSBookmarks();
    void btnNSFindClick();
    void btnNSChooseFileClick();
    void gridNSUserProfilesDblClick();
    void cbxDrivesExit();
    void folderLuNSAfterLookup(const std::string& folder);
    void LoadAolPage();
    void FillAolList();
    void comboAOLMemberFoldersClick();
    void cbxAOLTypeClick();
    void LoadBrowsersPage();
    void lvwBrowserProfilesClick();
    // The profiles read for the page, in its order.
    [[nodiscard]] const std::vector<ProfileReading>& browserProfiles() const { return browserReadings_; }

    // The main window hands over its folders before each opening: the favorites folder is scanned and
    // the Netscape folder box shows its folder.
    void prepare(const std::string& ieFolder, const std::string& netscapeFolder);
    // After the merge: the Netscape page is read again at its next visit when its file changed.
    void merged(bool netscapeFileChanged);

    // The bookmark file of the grid's selected row; empty when none is selected.
    [[nodiscard]] std::string selectedBookmarkFile() const;

    // What the merge reads: the ticked rows of every page as candidates, in page order (Internet
    // Explorer, Netscape, AOL, today's browsers), the removal box and the selected bookmark file.
    [[nodiscard]] ImportSources tickedRows();

private:
    static constexpr const char* kOneMoment = "One moment please...";
    void buildIEPage();
    void buildNetscapePage();
    void buildAolPage();
    void buildBrowsersPage();
    // Each page's ticked rows as candidates, in list order, appended to out; a candidate's id is its
    // position in what the page read.
    void tickedFavorites(std::vector<ImportCandidate>& out);
    void tickedNetscapeLinks(std::vector<ImportCandidate>& out) const;
    void tickedAolFavorites(std::vector<ImportCandidate>& out) const;
    void tickedBrowserBookmarks(std::vector<ImportCandidate>& out) const; // of the profile on display
    void buildButtonBar();
    void showBrowserProfile(int row);
    [[nodiscard]] bool oldBrowserFound();
    void barRemovalFromBrowsers();
    void fillGrid(const NetscapeProfiles& profiles);
    void selectRememberedProfile();
    [[nodiscard]] ProfileSearch seekProfiles(NetscapeProfiles& profiles);
    void setOneMoment(bool shown);
    [[nodiscard]] AolFilter aolFilter() const;
    void setAolRows(const std::vector<AolRow>& rows);
    void showAolReport(const AolReadReport& report);

    ImportServices svc_;
    NetscapeProfiles profiles_;
    std::vector<std::string> chosenFiles_; // bookmark files picked with "Choose File...", rows after the profiles
    bool showing_ = false;
    bool settingGridRow_ = false;
    bool pageRemembered_ = false; // "Browser" named a page when the dialog was built
    bool firstShow_ = true;
    std::unique_ptr<ScratchFolders> ownScratch_;
    std::vector<FavoriteRow> ieRows_; // the favorites the Internet Explorer list shows, in the scan's order
    NetscapeLinks nsLinks_;           // the links the bookmark list shows, in file order
    std::string nsFile_;              // the file they were read from
    std::vector<AolRow> aolRows_;     // the favorites the AOL list shows, in the order they were set
    std::vector<ProfileReading> browserReadings_;
    std::string chosenProfile_; // the folder of the profile last shown, kept across readings
    int shownProfile_ = -1;     // the position in browserReadings_ of the profile whose bookmarks are listed
};

} // namespace ql
