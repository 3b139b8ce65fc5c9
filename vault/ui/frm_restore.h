// The restore's question for the password of a backup.
#pragma once

#include <widgets/widgets.h>

#include <optional>
#include <string>

namespace ql {

class TfrmRestore : public ui::Form {
public:
    explicit TfrmRestore(const std::string& fileName);
    ui::Label lblFile{"lblFile"};
    ui::Label lblPassword{"lblPassword"};
    ui::Edit edtPassword{"edtPassword"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};
};

// The password typed for the backup in fileName; nullopt on Cancel.
[[nodiscard]] std::optional<std::string> askBackupPassword(ui::Dialogs& dialogs, const std::string& fileName);

} // namespace ql
