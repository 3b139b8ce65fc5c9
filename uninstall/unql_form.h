// The uninstaller's only window: the notice with "Continue" and "Cancel", and the completion panel
// with "Exit". Closing it in any way ends the program.
#pragma once

#include "uninstaller.h"

#include <widgets/widgets.h>

namespace ql::unql {

class TForm1 final : public ui::Form {
public:
    TForm1(UninstallerServices services, ui::Application& application);

    ui::Picture Image1{"Image1"};
    ui::Label Label1{"Label1"};
    ui::Label Label2{"Label2"};
    ui::Button BitBtn3{"BitBtn3"}; // Continue
    ui::Button BitBtn2{"BitBtn2"}; // Cancel
    ui::Panel pnlComplete{"pnlComplete"};
    ui::Label Label3{"Label3"};
    ui::Button Button1{"Button1"}; // Exit

    void BitBtn4Click();

private:
    Uninstaller uninstaller_;
};

} // namespace ql::unql
