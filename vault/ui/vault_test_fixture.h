// A vault over in-memory services, started and logged into as the program would be.
#pragma once

#include "frm_main.h"
#include "frm_password.h"

#include <platform/memory/input_idle_memory.h>
#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>
#include <platform/memory/memory_services.h>
#include <platform/memory/system_folders_memory.h>
#include <widgets/testing/scripted_host.h>
#include <widgets/testing/scripted_printer.h>

#include <gtest/gtest.h>

namespace ql {

using ui::MessageKind;
using ui::MessageResult;

// Holds the services that outlive a run of the program, so a test can destroy one form and start
// another over the same registry, files and dialogs. Time moves only when a test advances the
// timers, and dialogs are answered by scripts queued beforehand.
class Vault : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cryptoInit(); }

    // One run of the program over the same registry.
    std::unique_ptr<TfrmMain> start(std::vector<std::string> args = {}) {
        // The arguments are put in place before the form is constructed, so they are there from
        // its first step on.
        app.args = std::move(args);
        auto form = std::make_unique<TfrmMain>(VaultServices{reg, files, shell, screen, clipboard, dde, windows,
                                                             keyNames, timers, dialogs, app, folders, subkeys, printer,
                                                             KdfParams{64, 1, 1}, &systemFolders, false, &idle});
        timers.advance(500); // Timer3: initprogram
        return form;
    }

    // Fills the password dialog with two entries and presses OK.
    void scriptPasswordDialog(const std::string& first, const std::string& second) {
        // Must be called before the step that opens the dialog. The entries are captured by value,
        // as the script runs later.
        dialogs.modalScripts.push_back([first, second](ui::Form& f) {
            auto& d = dynamic_cast<TfrmPassword&>(f);
            d.edtPassword.setText(first);
            d.edtPassConfirm.setText(second);
            d.btnOK.click();
        });
    }

    // The script comes first because the password dialog opens during start, when there is no
    // password yet.
    std::unique_ptr<TfrmMain> firstRun(const std::string& password = "secret1") {
        scriptPasswordDialog(password, password);
        auto form = start();
        timers.advance(1000); // Timer2: full view
        return form;
    }

    // A first run with the password, then a second start logged in with it, no message left over.
    std::unique_ptr<TfrmMain> loggedInAfterFirstRun(const std::string& password) {
        { auto first = firstRun(password); }
        // The first form was destroyed at the end of its block, so two forms never share the
        // registry here.
        auto form = restartAndLogin(password);
        dialogs.shown.clear();
        shell.calls.clear();
        return form;
    }

    // Does not check that the login succeeded: a wrong password still returns the form, and the
    // caller has to look at its state.
    std::unique_ptr<TfrmMain> restartAndLogin(const std::string& password) {
        auto form = start();
        timers.advance(1000); // Timer1: login panel
        form->Edit1.setText(password);
        form->btnPasswordOK.click();
        return form;
    }

    // Reads the bookmarks back from the rows in the order of the list.
    static std::vector<Bookmark> visible(const TfrmMain& f) {
        std::vector<Bookmark> out;
        for (int i = 0; i < f.lvwBookmarks.rowCount(); ++i) out.push_back(TfrmMain::bookmarkOf(f.lvwBookmarks.row(i)));
        return out;
    }

    static void expectLoginState(const TfrmMain& f) {
        EXPECT_TRUE(f.visible());
        EXPECT_FALSE(f.lvwBookmarks.visible()) << "only the panel shows";
        EXPECT_TRUE(f.pnlPassword.visible());
        EXPECT_EQ(f.caption(), "Enter Password");
        // On the 1024 by 768 screen this puts the small window at 420, 336.
        EXPECT_EQ(f.bounds(), (ui::Rect{1024 / 2 - 92, 768 / 2 - 48, 193, 127}));
        for (const auto& item : f.menu.items) EXPECT_FALSE(item->visible) << item->caption;
        EXPECT_EQ(f.focused(), &f.Edit1);
        EXPECT_EQ(f.Edit1.text(), "");
    }

    static void expectFullView(const TfrmMain& f) {
        EXPECT_TRUE(f.visible());
        EXPECT_TRUE(f.lvwBookmarks.visible());
        EXPECT_FALSE(f.pnlPassword.visible());
        EXPECT_EQ(f.caption(), "Quillory");
        // Centred on the same screen: (1024 - 800) / 2 is 112 and (768 - 500) / 2 is 134.
        EXPECT_EQ(f.bounds(), (ui::Rect{112, 134, 800, 500}));
        for (const auto& item : f.menu.items) EXPECT_TRUE(item->visible) << item->caption;
    }

    MemoryRegistry reg;
    MemoryFileSystem files;
    RecordingShell shell;
    FixedScreen screen{1024, 768};
    MemoryClipboard clipboard;
    ScriptedDde dde;
    ScriptedWindows windows;
    TableKeyNames keyNames;
    ManualTimers timers;
    ui::ScriptedDialogs dialogs;
    ui::RecordingApplication app;
    MemoryFolders folders;
    // Built from reg, so it has to stay declared after it; members are initialised in the order of
    // their declaration.
    MemoryRegistrySubkeys subkeys{reg};
    ui::ScriptedPrinter printer;
    FixedSystemFolders systemFolders; // where the import looks for today's browsers (in folders)
    ManualInputIdle idle;
};

} // namespace ql
