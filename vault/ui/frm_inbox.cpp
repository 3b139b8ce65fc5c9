/*
 * Shows a modal list of captured pages, one tickable row each, and turns the ticks into a vector
 * of bools. The constructor builds the fixed layout once; askInboxPages fills the same form afresh
 * for each question and reads the ticks back after the dialog closes. Row index and candidate
 * index are the only link between the two, so the rows must keep the order of the candidates.
 */
#include "frm_inbox.h"
#include "message_text.h"

#include <vault/core/bookmark_list.h>

namespace ql {

TfrmInbox::TfrmInbox() : ui::Form("frmInbox") {
    makeDialog("Pages Added While Locked", 600, 346);
    lblNote.setBounds({14, 12, 572, 46});
    lvwPages.checkBoxes = true;
    lvwPages.fitColumns = true;
    lvwPages.columns = {{"Web Site", 200}, {"Description", 170}, {"Group", 90}, {"Note", 110}};
    lvwPages.setBounds({14, 62, 572, 232});
    btnSelectAll.setCaption("Select &All");
    btnSelectAll.setBounds({14, 306, 96, 27});
    btnDeselectAll.setCaption("&Deselect All");
    btnDeselectAll.setBounds({118, 306, 96, 27});
    for (ui::Control* c : std::initializer_list<ui::Control*>{&lblNote, &lvwPages, &btnSelectAll, &btnDeselectAll})
        add(*c);
    addOkCancel(btnOK, btnCancel, 382, 306);
    btnOK.setCaption("&Keep Ticked");
    btnOK.setBounds({382, 306, 100, 27});
    btnCancel.setCaption("Decide &Later");
    btnCancel.setBounds({490, 306, 96, 27});
    // Each button keeps its own copy of this lambda; the row count is read at the click, because
    // the rows are set long after the constructor has run.
    const auto tickAll = [this](bool checked) {
        for (int i = 0; i < lvwPages.rowCount(); ++i) lvwPages.setChecked(i, checked);
    };
    btnSelectAll.onClick = [tickAll] { tickAll(true); };
    btnDeselectAll.onClick = [tickAll] { tickAll(false); };
    onShow = [this] {
        if (lvwPages.rowCount() > 0) lvwPages.selectOnly(0);
        setFocus(lvwPages);
    };
}

std::optional<std::vector<bool>> askInboxPages(ui::Dialogs& dialogs, TfrmInbox& dialog,
                                               const std::vector<InboxCandidate>& candidates) {
    std::size_t present = 0;
    std::vector<ui::ListView::Row> rows;
    rows.reserve(candidates.size());
    for (const InboxCandidate& c : candidates) {
        const Bookmark& b = c.bookmark;
        // An empty group is shown under the default group's name; the candidate itself stays
        // unchanged.
        rows.push_back({b.site, b.description, b.group.empty() ? std::string(kDefaultGroup) : b.group,
                        c.present ? "Already in your Quillory" : ""});
        present += c.present;
    }
    std::string note = counted(candidates.size(), "page was", "pages were") +
                       " captured while Quillory was locked. Tick the pages to keep: the others are dropped.";
    if (present > 0) note += " A page whose address is already in your Quillory starts unticked.";
    dialog.lblNote.setText(note);
    dialog.lvwPages.setRows(std::move(rows));
    // Ticks go on after setRows, since they address rows by index. Three candidates of which the
    // second is present start as on, off, on.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        dialog.lvwPages.setChecked(static_cast<int>(i), !candidates[i].present);
    // Every result other than Ok counts as no decision, which differs from an Ok with nothing
    // ticked: that returns a vector of false.
    if (dialogs.showModal(dialog) != ui::ModalResult::Ok) return std::nullopt;
    std::vector<bool> keep;
    keep.reserve(candidates.size());
    for (int i = 0; i < dialog.lvwPages.rowCount(); ++i) keep.push_back(dialog.lvwPages.isChecked(i));
    return keep;
}

} // namespace ql
