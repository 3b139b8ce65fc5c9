// The import dialog: one page per source, each listing its candidates with a check box per row.
// It only collects; the main window's import command opens it and merges what was ticked.
//
// Settings it keeps (besides the Netscape profile cache and "NSUserNum" of netscape_profiles.h):
//     HKEY_LOCAL_MACHINE "Software\zov"  "Browser"   the page active at the last Cancel: "AOL", "IE"
//                                                    or "Netscape"; read when the dialog is built
//     HKEY_CURRENT_USER  "Software\zov"  "AolCheck"  "no" once the AOL notice is not to be shown again
// It is made once and keeps its lists, ticks and the removal box from one use to the next.
#pragma once

#include <vault/import/aol_import.h>
#include <vault/import/aol_installation.h>
#include <vault/import/import_merge.h>
#include <vault/import/netscape_profiles.h>

#include <platform/desktop.h>
#include <platform/folders.h>
#include <platform/registry.h>
#include <platform/registry_subkeys.h>
#include <widgets/widgets.h>

#include <functional>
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
};

inline constexpr const char* kAolRunningFirstLine = "AOL is running.";
inline constexpr const char* kAolRunningSecondLine = "The \"Remove Bookmarks From Browser\" is disabled.";
inline constexpr const char* kRemovalDisabledHint = "(This is disabled when AOL is running)";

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

    // The AOL page (frm_import_aol.cpp). A row of its list holds a fourth, hidden value: the favorite's
    // position in the favorites read, which names it for the removal.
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
    // The bookmark file of the grid's selected row; empty when none is selected.
    [[nodiscard]] std::string selectedBookmarkFile() const;

    // What the merge reads: the ticked rows of the Internet Explorer, Netscape and AOL pages (the
    // favorites' addresses read from their files), the removal box and the selected bookmark file.
    [[nodiscard]] ImportSources tickedRows();

private:
    static constexpr const char* kOneMoment = "One moment please...";
    void buildIEPage();
    void buildNetscapePage();
    void buildAolPage();
    void buildButtonBar();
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
};

} // namespace ql
