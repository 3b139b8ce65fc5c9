/*
 * Checks the folder typed, settles what becomes of an earlier vault, then builds the installation
 * as a list of steps and runs it. refusal comes first and yields the normalized folder, rewritereg
 * yields the forget flag, and install takes both. The steps share unpacked_, which holds each
 * payload file's bytes at its index in kPayload: the unpack steps fill it, and the later file
 * steps compare the disk with it. New files are staged beside their targets before an old one is
 * moved, and an old vault's values are deleted last.
 */
#include "installer.h"

#include "payload.h"
#include <vault/core/store_layout.h>
#include <vault/import/netscape_profiles.h>

#include <initializer_list>

namespace ql::setup {

using layout::join;
using layout::Step;

// The argument finishes the sentence: "create the folder D:\Q" gives "Setup could not create the
// folder D:\Q."
std::string installErrorFor(const std::string& failed) {
    return "There was an error installing Quillory.\r\rSetup could not " + failed +
           ".\r\rBe sure that you have closed any previous version of Quillory that is running on your system and "
           "that you have adequate drive space.";
}

std::string chooserPath(const std::string& listFolder) {
    std::string path = listFolder + "\\qlvault";
    // A drive's root already ends in a backslash: "C:\" becomes "C:\\qlvault", and one of the two
    // is dropped. "C:\Apps" has a letter at index 3 and stays as joined.
    if (path.size() >= 4 && path[2] == '\\' && path[3] == '\\') path.erase(3, 1);
    return path;
}

// Tries the whole path first, then each level from the top: for "C:\A\B" that is "C:", "C:\A" and
// the full path. Single failures are ignored, since a level that exists cannot be made again; only
// the final check decides.
bool createFolderLevels(InstallFiles& files, const std::string& folder) {
    if (files.folderExists(folder) || files.createFolder(folder)) return true;
    for (std::size_t i = folder.find('\\'); i != std::string::npos; i = folder.find('\\', i + 1))
        (void)files.createFolder(folder.substr(0, i));
    (void)files.createFolder(folder);
    return files.folderExists(folder);
}

// Checking, staging, placing and cleaning up all take a file's path from here, so they agree on
// which files go to the Windows folder.
std::string Installer::targetOf(const PayloadFile& file, const std::string& installFolder) {
    return join(file.toWindowsFolder ? s_.system.windowsFolder() : installFolder, file.name);
}

// Returns the reason to refuse, or nullopt. Only then is *folder set, to the path without trailing
// backslashes ("D:\Apps\" gives "D:\Apps"), and that is the form install expects.
std::optional<std::string> Installer::refusal(const std::string& typedFolder, std::string* folder) {
    const std::optional<std::string> path = layout::fullFolderPath(typedFolder);
    if (!path) return kNotAFullPath;
    if (vaultRunning()) return kCloseTheVault;
    for (const PayloadFile& file : kPayload) {
        const std::string target = targetOf(file, *path);
        if (s_.files.inUse(target))
            return target + " is in use by a program that is running. Please close Quillory, then press Install again.";
    }
    *folder = *path;
    return std::nullopt;
}

// Returns true only when a stored verifier exists and the user answered No to keeping the vault
// and Yes to the last warning. Nothing is deleted here; the flag has to be handed to install.
bool Installer::rewritereg(const std::function<void(bool)>& processing) {
    bool forget = false;
    if (hasStoredVerifier(s_.registry)) {
        // Any result but an explicit No keeps the vault.
        const bool keep = s_.dialogs.message(ui::MessageKind::Warning, kPreviousVersionQuestion,
                                             ui::MessageButtons::YesNo) != ui::MessageResult::No;
        forget = !keep && s_.dialogs.message(ui::MessageKind::Warning, kLastChanceQuestion,
                                             ui::MessageButtons::YesNo) == ui::MessageResult::Yes;
    }
    processing(true);
    // The destructor turns the processing display off on every way out, also when the search
    // throws.
    struct Hide {
        const std::function<void(bool)>& processing;
        ~Hide() { processing(false); }
    } hide{processing};
    NetscapeProfiles profiles;
    (void)SeekNetscapeBookmarkFiles(s_.registry, s_.subkeys, s_.searchFolders, profiles, [this](const std::string& q) {
        return s_.dialogs.message(ui::MessageKind::Information, q, ui::MessageButtons::YesNo) == ui::MessageResult::Yes;
    });
    return forget;
}

// Only builds the list; the work happens when runSteps calls the lambdas. They therefore copy
// paths and indexes, while this and unpacked_ must outlive the run. Their order carries the
// guarantee: whatever can fail without touching the old installation comes first.
std::vector<Step> Installer::steps(const InstallChoices& choices, bool forgetOldVault) {
    const std::string install = choices.installFolder;
    std::vector<Step> steps;
    // Sized before any step runs, so that each index is valid, and emptied of what an earlier run
    // left.
    unpacked_.assign(std::size(kPayload), std::string());
    for (std::size_t i = 0; i < std::size(kPayload); ++i) {
        const PayloadFile& file = kPayload[i];
        steps.push_back({std::string("unpack ") + file.name + " from the setup program", [this, i, file] {
                             std::optional<std::string> packed = s_.payload.data(file.resource);
                             std::optional<std::string> bytes = packed ? gunzip(*packed) : std::nullopt;
                             // A missing resource, data that does not unpack and an empty result
                             // all stop the installation while nothing on disk has changed.
                             if (!bytes || bytes->empty()) return false;
                             unpacked_[i] = std::move(*bytes);
                             return true;
                         }});
    }
    // The folder steps have no undo, so taking back ends at them and new folders stay after a
    // failure.
    steps.push_back(
        {"create the folder " + install, [this, install] { return createFolderLevels(s_.files, install); }});
    const std::string extension = join(install, layout::kExtensionFolder);
    steps.push_back(
        {"create the folder " + extension, [this, extension] { return createFolderLevels(s_.files, extension); }});
    // Each new file beside its place, under a name of its own: whatever had that name is replaced by
    // what is written, and what is written is read back.
    for (std::size_t i = 0; i < std::size(kPayload); ++i) {
        const std::string staged = targetOf(kPayload[i], install) + kNewFileSuffix;
        steps.push_back({"write " + staged,
                         [this, i, staged] {
                             // A read-only leftover would refuse the write. The result is ignored
                             // because the write and the comparison decide.
                             if (s_.files.fileExists(staged)) (void)s_.files.setNormalAttributes(staged);
                             return s_.files.writeFile(staged, unpacked_[i]) &&
                                    s_.files.readFile(staged) == unpacked_[i];
                         },
                         [this, staged] { (void)s_.files.deleteFile(staged); }});
    }
    // Then each old file aside and the new one in its place, the vault program first (it is the one a
    // running vault holds); a failure puts the old ones back.
    for (std::size_t i = 0; i < std::size(kPayload); ++i) {
        const std::string target = targetOf(kPayload[i], install);
        // The undos depend on each other. If moving file 2 aside fails, file 1's new copy is first
        // renamed back to its staged name; that frees the target, which moveAside's undo needs
        // empty before it restores the old file. The staged copies are deleted after that.
        steps.push_back(layout::moveAside(s_.files, target));
        steps.push_back({"put " + target + " in place",
                         [this, i, target] {
                             return s_.files.replaceFile(target + kNewFileSuffix, target) &&
                                    s_.files.readFile(target) == unpacked_[i];
                         },
                         [this, target] { (void)s_.files.renameFile(target, target + kNewFileSuffix); }});
    }
    // The point of no return: this step has no undo, so a failure in a later one leaves the new
    // files in place, and running Setup again completes the rest.
    steps.push_back({"delete the files of the earlier version", [this, install] {
                         // One that cannot go now is left for the next installation or the uninstaller.
                         for (const PayloadFile& file : kPayload)
                             (void)layout::deleteIfThere(s_.files, targetOf(file, install) + layout::kAsideSuffix);
                         return true;
                     }});
    steps.push_back(
        {"record the install folder", [this, install] {
             s_.registry.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString(layout::kInstallDirValue, install);
             return true;
         }});
    steps.push_back({"write the uninstall entry", [this, install] {
                         uninstallsetup(install);
                         return true;
                     }});
    // The browsers find the host through these keys; each names the manifest that allows the extension.
    steps.push_back(
        {"register the browser connection", [this, install] {
             // The empty value name is the key's default value, where browsers look for the
             // manifest's path. Firefox needs its own manifest because it names allowed extensions
             // in a different field.
             for (const layout::NativeHostKey& k : layout::kNativeHostKeys)
                 s_.registry.openKey(RootKey::LocalMachine, k.key, true)
                     ->writeString("", join(install, k.firefox ? layout::kFirefoxHostManifest : layout::kHostManifest));
             return true;
         }});
    shortcutSteps(choices, steps);
    // Last, because it cannot be taken back: if any earlier step fails, the old password and
    // bookmarks are still there.
    if (forgetOldVault)
        steps.push_back({"delete the old password and bookmarks", [this] {
                             forgetVault(s_.registry, ForgetScope::SealedValues);
                             return true;
                         }});
    return steps;
}

// Appends to the caller's list. The shell folders for the links are read now, while the list is
// built, but the links are made when it runs.
void Installer::shortcutSteps(const InstallChoices& choices, std::vector<Step>& steps) {
    const std::string install = choices.installFolder;
    const std::string vault = join(install, layout::kVaultProgram);
    // A shortcut under its final name, after the one there before went.
    auto shortcut = [this, &steps](const std::string& link, const std::string& target) {
        steps.push_back({"make the shortcut " + link, [this, link, target] {
                             // An old link that cannot be removed fails the step. The new one
                             // counts only if its target reads back as the one asked for.
                             if (s_.files.fileExists(link))
                                 if (!s_.files.setNormalAttributes(link) || !s_.files.deleteFile(link)) return false;
                             return s_.links.create(link, target) && s_.links.target(link) == target;
                         }});
    };
    if (choices.desktopShortcut) {
        const std::string desktop = layout::getshellfolders(s_.registry).desktop;
        shortcut(join(desktop, layout::kShortcut), vault);
    }
    if (choices.startMenuShortcuts) {
        const std::string group = layout::getshellfolders(s_.registry).programGroup();
        // Must come before the four links, which are created inside this folder.
        steps.push_back({"create the folder " + group, [this, group] { return createFolderLevels(s_.files, group); }});
        shortcut(join(group, layout::kShortcut), vault);
        shortcut(join(group, layout::kHelpShortcut), join(install, layout::kHelpPage));
        shortcut(join(group, layout::kReadmeShortcut), join(install, layout::kReadme));
        shortcut(join(group, layout::kUninstallShortcut), join(s_.system.windowsFolder(), layout::kUninstaller));
    }
    if (choices.desktopShortcut || choices.startMenuShortcuts)
        steps.push_back({"clean up an earlier version's shortcut", [this] {
                             // The misspelt Start menu folder of an earlier version; there or not, both are fine.
                             const std::string old = layout::getshellfolders(s_.registry).startMenu +
                                                     "\\programs\\Quillroy\\" + layout::kShortcut;
                             if (s_.files.fileExists(old)) (void)s_.files.deleteFile(old);
                             return true;
                         }});
}

bool Installer::install(const InstallChoices& choices, bool forgetOldVault) {
    const std::optional<std::string> failed = layout::runSteps(steps(choices, forgetOldVault));
    // Frees the unpacked files on success and failure alike; the list whose lambdas use them is
    // already gone.
    unpacked_.clear();
    if (!failed) return true;
    // The new files that did not reach their places go again; the old ones there stay.
    for (const PayloadFile& file : kPayload) {
        // runSteps takes back only the steps before the failed one, so a staged file that was
        // written in part, or did not read back equal, is removed here.
        const std::string staged = targetOf(file, choices.installFolder) + kNewFileSuffix;
        if (s_.files.fileExists(staged)) (void)s_.files.deleteFile(staged);
    }
    s_.dialogs.message(ui::MessageKind::Plain, installErrorFor(*failed), ui::MessageButtons::Ok);
    return false;
}

void Installer::uninstallsetup(const std::string& installFolder) {
    std::string uninstaller = join(s_.system.windowsFolder(), layout::kUninstaller);
    // The entry is a command line: a path with a blank is quoted, so that it names no other program.
    if (uninstaller.find(' ') != std::string::npos) uninstaller = "\"" + uninstaller + "\"";
    // kUninstallValues lists these names in the same order, so a value added here belongs there
    // too.
    auto key = s_.registry.openKey(RootKey::LocalMachine, layout::kUninstallKey, true);
    key->writeString("Displayname", "Quillory");
    key->writeString("UninstallString", uninstaller);
    key->writeString("DisplayIcon", join(installFolder, layout::kVaultProgram));
    key->writeString("DisplayVersion", "1.0.0");
    key->writeString("Publisher", "Korvath Software");
    key->writeString("InstallLocation", installFolder);
    // These two keep Windows from offering Change and Repair for the program.
    key->writeDword("NoModify", 1);
    key->writeDword("NoRepair", 1);
}

// Runs after a finished installation, so a vault that does not start is only reported. The readme
// is opened either way, and its failure stays silent.
void Installer::startVaultAndReadme(const std::string& installFolder) {
    if (!s_.programs.startAsUser(join(installFolder, layout::kVaultProgram), std::nullopt))
        s_.dialogs.message(ui::MessageKind::Information, kVaultNotStarted, ui::MessageButtons::Ok);
    (void)s_.programs.startAsUser(join(s_.system.windowsFolder(), "notepad.exe"), join(installFolder, layout::kReadme));
}

} // namespace ql::setup
