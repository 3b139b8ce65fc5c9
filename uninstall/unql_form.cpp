/*
 * Builds the uninstaller's dialog and switches it between its two states. The notice shows first,
 * with the completion panel hidden; Continue runs the whole uninstallation inside the click, then
 * either closes the form or puts the panel in the notice's place. Cancel, Exit and a failed run
 * all go through close, whose handler ends the application.
 */
#include "unql_form.h"

#include <initializer_list>

namespace ql::unql {

TForm1::TForm1(UninstallerServices services, ui::Application& application) : ui::Form("Form1"), uninstaller_(services) {
    makeDialog("Uninstall Quillory", 340, 150, ui::BorderStyle::Single);
    centerOnShow = true;
    Image1.setBounds({16, 16, 32, 32});
    Label1.setText("Attention: This will remove Quillory from your system!");
    Label1.setFont({"", 9, true, false});
    Label1.setBounds({60, 14, 270, 36});
    Label2.setText("Be sure to close Quillory if it is running on your system.");
    Label2.setBounds({60, 56, 270, 32});
    BitBtn3.setCaption("Continue");
    BitBtn3.isDefault = true;
    BitBtn3.setBounds({80, 104, 84, 28});
    BitBtn2.setCaption("Cancel");
    BitBtn2.isCancel = true;
    BitBtn2.setBounds({176, 104, 84, 28});

    // As large as the dialog itself, so that once shown it covers the whole notice.
    pnlComplete.setBounds({0, 0, 340, 150});
    pnlComplete.setVisible(false);
    Label3.setText("Uninstall Completed Successfully!");
    Label3.setFont({"", 12, true, false});
    Label3.align = ui::Align::Center;
    Label3.setBounds({0, 40, 340, 24});
    Button1.setCaption("Exit");
    Button1.isDefault = true; // pressed by Enter once Continue is hidden
    Button1.setBounds({128, 96, 84, 28});
    pnlComplete.add(Label3);
    pnlComplete.add(Button1);

    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&Image1, &Label1, &Label2, &BitBtn3, &BitBtn2, &pnlComplete})
        add(*c);

    BitBtn3.onClick = [this] { BitBtn4Click(); };
    BitBtn2.onClick = [this] { close(); };
    Button1.onClick = [this] { close(); };
    // The application is held by reference and must outlive the form.
    onClose = [&application] { application.terminate(); };
}

void TForm1::BitBtn4Click() {
    if (!uninstaller_.uninstall()) {
        close();
        return;
    }
    // Hiding Continue also matters for the keyboard: both it and Exit are default buttons, and
    // Enter should reach Exit now.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Image1, &Label1, &Label2, &BitBtn3, &BitBtn2})
        c->setVisible(false);
    pnlComplete.setVisible(true);
    pnlComplete.bringToFront();
    // Comes last, when the panel that holds the button is visible.
    setFocus(Button1);
}

} // namespace ql::unql
