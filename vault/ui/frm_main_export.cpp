// The main window's exports: the Export and Print buttons with their menus, the selected bookmarks
// into a Netscape bookmark file, as Internet Explorer favorites or as a bookmark file of their own for
// any browser, and the rows on display as an HTML, spreadsheet or document file.
#include "frm_main.h"
#include <vault/export/favorite_names.h>
#include <vault/export/netscape_writer.h>
#include <vault/export/profile_writer.h>
#include <vault/export/shortcut_address.h>
#include <vault/import/favorites.h>
#include <vault/import/file_search.h>

#include <platform/text.h>

#include <algorithm>
#include <array>

namespace ql {
namespace {

const char* const kSelectFirst = "Please select a bookmark by clicking on it.  Then try exporting again.";
const char* const kExported = "Selected bookmarks have been exported.";

// The names that Netscape and its successors have given their bookmark file, in the order tried.
const char* const kBookmarkFileNames[] = {"Bookmark.htm", "bookmarks.html", "bookmarks.htm"};

bool folderChosen(const std::string& folder) { return !folder.empty() && folder != kNotFound; }

std::string withBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// The browser exports' items, and the file exports' after a separator: PopupMenu3's items, and the
// Export submenus' of the main menu and of the list's menu (their names end in the suffix).
void addExportItems(TfrmMain& f, ui::MenuItem& menu, const std::string& suffix) {
    menu.add("&Netscape", "Netscape" + suffix, [&f] { f.Netscape1Click(); });
    menu.add("&Internet Explorer", "InternetExplorer" + suffix, [&f] { f.InternetExplorer1Click(); });
    menu.add("Bookmark File for Any Browser...", "AnyBrowser" + suffix, [&f] { f.AnyBrowser1Click(); });
    menu.separator();
    menu.add("&HTML", "HTML" + suffix, [&f] { f.HTML1Click(); });
    menu.add("&Excel", "Excel" + suffix, [&f] { f.Excel1Click(); });
    menu.add("&Document File", "DocumentFile" + suffix, [&f] { f.DocumentFile1Click(); });
}

// Moves the last `count` items of a menu to stand before the item at `at`.
void moveLastBefore(ui::MenuItem& menu, std::size_t count, std::size_t at) {
    auto& items = menu.items;
    std::rotate(items.begin() + static_cast<std::ptrdiff_t>(at), items.end() - static_cast<std::ptrdiff_t>(count),
                items.end());
}

// The name the save dialog proposes: the one chosen last, with its ending made one of this export's
// (a list saved as HTML is proposed as "list.xls" to the spreadsheet export). Empty before the first
// save, so that the dialog opens in the user's documents.
std::string proposedFileName(const std::string& last, const char* defaultExtension, ListFileFormat format) {
    if (last.empty()) return {};
    constexpr std::array<std::string_view, 2> html{"htm", "html"}, document{"doc", "rtf"}, sheet{"xls", "xlsx"};
    const std::array<std::string_view, 2>& extensions = format == ListFileFormat::Html  ? html
                                                        : format == ListFileFormat::Rtf ? document
                                                                                        : sheet;
    const std::size_t nameAt = last.find_last_of("\\/") == std::string::npos ? 0 : last.find_last_of("\\/") + 1;
    const std::size_t dot = last.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot >= nameAt;
    if (hasExtension)
        for (std::string_view e : extensions)
            if (equalIgnoringCase(std::string_view(last).substr(dot + 1), e)) return last;
    return (hasExtension ? last.substr(0, dot) : last) + "." + defaultExtension;
}

} // namespace

std::string notReplaced(Folders& folders, const std::string& what, const std::string& path) {
    if (folders.readOnly(path)) return what + path + " is read-only, so it was left as it was.";
    return what + path + " could not be written.";
}

void TfrmMain::buildExport() {
    btnExport.setCaption("Export");
    btnExport.onClick = [this] { btnExportClick(); };
    btnPrint.setCaption("Print");
    btnPrint.onClick = [this] { btnPrintClick(); };
    // After Remove in the row and in tab order.
    pnlToolbar.insertBefore(btnExport, btnHide);
    pnlToolbar.insertBefore(btnPrint, btnHide);

    addExportItems(*this, PopupMenu3, "2");

    // Bookmarks: the Export submenu and Print.
    ui::MenuItem* bookmarks = menu.find("Bookmarks1");
    bookmarks->separator();
    addExportItems(*this, bookmarks->add("E&xport", "Export2"), "3");
    bookmarks->add("&Print", "Print1", [this] { btnPrintClick(); });

    // File: the print items and a separator before Exit.
    ui::MenuItem* file = menu.find("File1");
    const std::size_t exitItem = file->items.size() - 1;
    file->add("&Print", "Print3", [this] { btnPrintClick(); });
    file->add("Print &Setup", "PrintSetup1", [this] { PrintSetup1Click(); });
    file->add("Printer &Font Setup", "PrinterFont1", [this] { PrinterFont1Click(); });
    file->separator();
    moveLastBefore(*file, 4, exitItem);

    // The list's menu: the Export submenu and the print items at its end.
    PopupMenu2.separator();
    addExportItems(*this, PopupMenu2.add("E&xport", "Export1"), "1");
    PopupMenu2.add("Pri&nt", "Print2", [this] { btnPrintClick(); });
    PopupMenu2.add("Printer &Setup", "PrinterSetup1", [this] { PrintSetup1Click(); });
    PopupMenu2.add("Printer &Font Setup", "PrinterFontSetup1", [this] { PrinterFont1Click(); });
    menuChanged();
}

bool TfrmMain::exportableSelection() {
    if (lvwBookmarks.selectedCount() > 0) return true;
    svc_.dialogs.message(ui::MessageKind::Warning, kSelectFirst, ui::MessageButtons::Ok);
    return false;
}

void TfrmMain::btnExportClick() {
    if (!exportableSelection()) return;
    svc_.dialogs.popUpMenu(PopupMenu3, btnExport);
}

void TfrmMain::Netscape1Click() {
    const std::string folder = settings.netscapeFolder;
    if (!folderChosen(folder)) {
        svc_.dialogs.message(ui::MessageKind::Plain,
                             "Please select a \"Bookmarks\" path for Netscape...Press the OPTIONS button above.",
                             ui::MessageButtons::Ok);
        return;
    }
    if (!exportableSelection()) return;
    if (!ui::confirm(svc_.dialogs, "Export the selected bookmarks to Netscape?")) return;

    // The current name first, then the others; the one that finds files stays current for the next export.
    std::vector<std::string> patterns{netscapePattern_};
    for (const char* name : kBookmarkFileNames)
        if (name != netscapePattern_) patterns.emplace_back(name);
    std::vector<std::string> found;
    for (const std::string& pattern : patterns) {
        netscapePattern_ = pattern;
        found = findFiles(svc_.folders, folder, pattern).files;
        if (!found.empty()) break;
    }
    frmExportNetscape.setFiles(found);
    if (svc_.dialogs.showModal(frmExportNetscape) != ui::ModalResult::Ok) return;
    const std::string path = frmExportNetscape.selectedFile();
    if (path.empty()) {
        ui::showError(svc_.dialogs, "You did not select a bookmark file to receive the bookmarks selected.");
        return;
    }

    if (!svc_.folders.exists(path)) {
        ui::showError(svc_.dialogs, "The bookmark file that you specified: " + path + " does not exist.");
        return;
    }
    const std::optional<std::string> text = svc_.folders.readFile(path);
    if (!text) {
        ui::showError(svc_.dialogs, "The bookmark file " + path + " could not be read.");
        return;
    }
    std::vector<Bookmark> selected;
    for (int i = 0; i < lvwBookmarks.rowCount(); ++i)
        if (lvwBookmarks.isSelected(i)) selected.push_back(bookmarkOf(lvwBookmarks.row(i)));
    const NetscapeExport result = addnetscapebookmark(*text, selected);
    // The browser's file is replaced whole, and only when something goes into it.
    if (result.written > 0 && !svc_.folders.replaceFile(path, result.text)) {
        ui::showError(svc_.dialogs, notReplaced(svc_.folders, "The bookmark file ", path));
        return;
    }
    if (result.notWritten.empty()) {
        ui::inform(svc_.dialogs, kExported);
        return;
    }
    std::string left;
    for (std::size_t i : result.notWritten) left += "\r" + selected[i].site;
    svc_.dialogs.message(ui::MessageKind::Warning,
                         "These bookmarks were not exported: the bookmark file " + path +
                             " holds no list of bookmarks (no line \"<DL><p>\") to put them in." + left,
                         ui::MessageButtons::Ok);
}

void TfrmMain::InternetExplorer1Click() {
    const std::string favorites = withBackslash(settings.ieFolder);
    if (!folderChosen(settings.ieFolder)) {
        svc_.dialogs.message(ui::MessageKind::Plain,
                             "Please select a \"Favorites\" path for IE...Press the OPTIONS button above.",
                             ui::MessageButtons::Ok);
        return;
    }
    if (!exportableSelection()) return;
    if (!ui::confirm(svc_.dialogs, "Export the selected bookmarks to Internet Explorer?")) return;
    if (!svc_.folders.exists(favorites)) {
        ui::inform(svc_.dialogs, "The directory \"" + favorites +
                                     "\" does not exist.  Please reset the path through the Options button.");
        return;
    }

    std::vector<std::string> written; // the favorites of this export, full paths
    std::size_t failed = 0;
    for (int i = 0; i < lvwBookmarks.rowCount(); ++i) {
        if (!lvwBookmarks.isSelected(i)) continue;
        const Bookmark b = bookmarkOf(lvwBookmarks.row(i));
        std::string target = favorites;
        if (const std::string group = favoriteFolder(b.group); !group.empty()) {
            target += group + "\\";
            // A folder that cannot be made shows when the favorite cannot be written into it.
            if (!svc_.folders.exists(target)) (void)svc_.folders.createFolder(favorites + group);
        }
        // A name is taken by a favorite of this export, or by one of another address (or one that cannot
        // be read); a favorite of the same address that is there already is left as it is.
        auto taken = [&](const std::string& name) {
            const std::string path = target + name;
            if (std::any_of(written.begin(), written.end(),
                            [&](const std::string& w) { return equalIgnoringCase(w, path); }))
                return true;
            if (!svc_.folders.exists(path)) return false;
            const std::optional<std::string> bytes = svc_.folders.readFile(path);
            return !bytes || internetShortcutAddress(*bytes) != shortcutAddress(b.site);
        };
        const std::optional<std::string> name = freeFavoriteFileName(favoriteName(b.description, b.site), taken);
        if (!name) {
            ui::inform(svc_.dialogs, "Could not create IE favorite for " + b.site);
            ++failed;
            continue;
        }
        const std::string path = target + *name;
        if (!svc_.folders.exists(path) && !svc_.folders.replaceFile(path, internetShortcutText(b.site))) {
            ui::inform(svc_.dialogs, "Could not write IE favorite for " + b.site);
            ++failed;
            continue;
        }
        written.push_back(path);
    }
    if (written.empty()) return; // every one was reported as it failed
    ui::inform(svc_.dialogs, failed ? "The other selected bookmarks have been exported." : kExported);
}

void TfrmMain::AnyBrowser1Click() {
    if (!exportableSelection()) return;
    // The name chosen last; before the first save, "bookmarks.html" in the user's documents.
    const std::optional<std::string> path =
        svc_.dialogs.saveFile({"HTML files (*.html)|*.html;*.htm|All files (*.*)|*.*", "html",
                               bookmarkFileName_.empty() ? "bookmarks.html" : bookmarkFileName_});
    if (!path) return;
    bookmarkFileName_ = *path;
    std::vector<Bookmark> selected;
    for (int i = 0; i < lvwBookmarks.rowCount(); ++i)
        if (lvwBookmarks.isSelected(i)) selected.push_back(bookmarkOf(lvwBookmarks.row(i)));
    // Written whole into a new file that then replaces the old one.
    if (!svc_.folders.replaceFile(*path, netscapeBookmarkFile(selected))) {
        ui::showError(svc_.dialogs, notReplaced(svc_.folders, "The file ", *path));
        return;
    }
    ui::inform(svc_.dialogs, "The selected bookmarks have been saved as " + *path + ".");
}

void TfrmMain::exportList(const char* defaultExtension, const char* filter, ListFileFormat format) {
    const std::optional<std::string> path =
        svc_.dialogs.saveFile({filter, defaultExtension, proposedFileName(exportFileName_, defaultExtension, format)});
    if (!path) return;
    exportFileName_ = *path;
    std::vector<Bookmark> rows;
    rows.reserve(static_cast<std::size_t>(lvwBookmarks.rowCount()));
    for (int i = 0; i < lvwBookmarks.rowCount(); ++i) rows.push_back(bookmarkOf(lvwBookmarks.row(i)));
    std::optional<std::string> bytes;
    try {
        bytes = listFile(rows, listFileFormatFor(*path, format));
    } catch (const ListFileError& e) {
        ui::showError(svc_.dialogs, e.what());
        return;
    }
    if (!bytes) {
        ui::inform(svc_.dialogs, "There are no bookmarks on display, so no HTML file was written.");
        return;
    }
    if (!svc_.folders.replaceFile(*path, *bytes)) {
        ui::showError(svc_.dialogs, notReplaced(svc_.folders, "The file ", *path));
        return;
    }
    ui::inform(svc_.dialogs, "The list has been saved as " + *path + ".");
}

void TfrmMain::HTML1Click() { exportList("htm", "HTM files (*.htm)|*.HTM|All files (*.*)|*.*", ListFileFormat::Html); }

void TfrmMain::Excel1Click() {
    exportList("xls", "Excel files (*.xls)|*.xls|Excel workbooks (*.xlsx)|*.xlsx|All files (*.*)|*.*",
               ListFileFormat::Xls);
}

void TfrmMain::DocumentFile1Click() {
    exportList("doc", "Document files (*.doc)|*.DOC|Rich Text files (*.rtf)|*.rtf|All files (*.*)|*.*",
               ListFileFormat::Rtf);
}

} // namespace ql
