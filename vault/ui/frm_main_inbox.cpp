// Capture while the vault is locked: the page is sealed into the inbox (vault/core/inbox.h) without the
// store key, and the next unlock lists what arrived for the user to keep or drop.
#include "frm_inbox.h"
#include "frm_main.h"
#include "message_text.h"

#include <vault/core/inbox.h>

namespace ql {

bool TfrmMain::lockedCaptureReady() { return CaptureInbox(svc_.registry).canSeal(); }

TfrmMain::CaptureOutcome TfrmMain::depositLockedPage(const PageReply& page, const CaptureTold& beforeTold) {
    // The group on display when the vault locked, when this run has shown one; otherwise the unlock
    // puts the page in the group it shows, which is the last one on display.
    std::optional<std::string> group;
    if ((passwordEntered || firstRunStored_) && comboGroup.itemIndex() >= 0) group = captureGroup();
    switch (CaptureInbox(svc_.registry).deposit({page.address, page.title, group})) {
    case CaptureInbox::Deposit::Stored:
        confirmCapture(page.address + " will be added to your Quillory when you next enter your password.", beforeTold);
        svc_.app.beep();
        return CaptureOutcome::Waiting;
    case CaptureInbox::Deposit::Full: {
        const std::string text = "Quillory is locked, and " + counted(kInboxLimit, "page waits", "pages wait") +
                                 " for your password already. Enter your password to add them, then add this "
                                 "page again.";
        if (beforeTold) beforeTold(text, false);
        svc_.app.bringToFront();
        svc_.dialogs.message(ui::MessageKind::Warning, text, ui::MessageButtons::Ok);
        return CaptureOutcome::Refused;
    }
    case CaptureInbox::Deposit::NoKey: break;
    }
    if (beforeTold) beforeTold("Quillory is locked: enter your password in Quillory, then add the page again.", false);
    askPasswordBeforeCapture();
    return CaptureOutcome::Refused;
}

void TfrmMain::takeInbox() {
    std::optional<OpenedInbox> opened = vault_.openInbox();
    try {
        (void)vault_.ensureCaptureKey(); // a vault of an earlier version gets its pair at its first unlock
    } catch (const RegistryError& e) {
        ui::showError(svc_.dialogs, std::string("Quillory could not store its key for pages captured while it is "
                                                "locked: ") +
                                        e.what() + "\r\rIt tries again at the next unlock.");
    }
    if (!opened || (opened->pages.empty() && opened->damaged.empty())) return;
    CaptureInbox inbox(svc_.registry);
    if (!opened->damaged.empty())
        svc_.dialogs.message(ui::MessageKind::Warning,
                             counted(opened->damaged.size(), "page", "pages") +
                                 " captured while Quillory was locked could not be read: " +
                                 (opened->damaged.size() == 1 ? "it is" : "they are") + " dropped.",
                             ui::MessageButtons::Ok);
    const std::vector<InboxCandidate> candidates =
        inboxCandidates(opened->pages, MainView.all(), comboGroup.items(), captureGroup());
    std::optional<std::vector<bool>> keep;
    if (!candidates.empty()) {
        TfrmInbox dialog;
        keep = askInboxPages(svc_.dialogs, dialog, candidates);
    }
    if (!keep) {
        inbox.remove(opened->damaged); // told once; the pages wait for the next unlock
        return;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (i < keep->size() && (*keep)[i]) {
            MainView.add(candidates[i].bookmark);
            ++kept;
        }
    // The inbox goes only once the kept pages are stored: a failed save leaves every page waiting.
    if (kept > 0) savebookmarks();
    inbox.remove(opened->names());
    if (kept > 0) comboGroupChange(false);
}

} // namespace ql
