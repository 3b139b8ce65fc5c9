// The pages captured while the vault was locked, listed at the unlock for the user to keep or drop.
#pragma once

#include <vault/core/inbox.h>

#include <widgets/list_view.h>
#include <widgets/widgets.h>

#include <optional>
#include <vector>

namespace ql {

class TfrmInbox : public ui::Form {
public:
    TfrmInbox();
    ui::Label lblNote{"lblNote"};
    ui::ListView lvwPages{"lvwPages"};
    ui::Button btnSelectAll{"btnSelectAll"}, btnDeselectAll{"btnDeselectAll"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};
};

// One tick per candidate, in order: the pages to keep. A page whose address the vault already holds
// starts unticked. nullopt on "Decide Later": the pages wait for the next unlock.
[[nodiscard]] std::optional<std::vector<bool>> askInboxPages(ui::Dialogs& dialogs, TfrmInbox& dialog,
                                                             const std::vector<InboxCandidate>& candidates);

} // namespace ql
