/*
 * Builds the installer's four windows and joins them through callbacks and two timers that each
 * fire once. TForm1 holds the flow: it handles the agreement's buttons itself, hands its path to
 * the folder chooser and takes it back on OK, and gives the checked folder and the two choices to
 * the Installer. FormCreate has to be called after construction, since it starts the first timer.
 * Quit, Cancel on the agreement, a failed installation and the final OK all end in TForm1's
 * close(), whose onClose closes the other windows and terminates the application.
 */
#include "setup_forms.h"

#include <platform/text.h>

#include <algorithm>

namespace ql::setup {
namespace {

constexpr const char* kAgreement =
    "Quillory is provided \"as is\", without warranty of any kind, express or implied, including the "
    "warranties of merchantability and fitness for a particular purpose.\r\n\r\n"
    "You may install and use Quillory on any number of your own computers. You may give the unchanged setup "
    "program to others, free of charge.\r\n\r\n"
    "Quillory keeps your bookmarks and site passwords in the registry of your Windows account, sealed with a key "
    "made from your vault password. Nobody, the maker included, can open the vault without that password: "
    "choose one you will remember, and keep a note of it in a safe place.\r\n\r\n"
    "In no event shall the maker be liable for any damage or loss of data arising from the use of, or the "
    "inability to use, this program.\r\n\r\n"
    "Press \"Agree\" to accept these terms and continue, or \"Cancel\" to leave without installing.";

constexpr unsigned kWhite = 0x00FFFFFF;
constexpr unsigned kBackdropBlue = 0x00803000; // 0x00BBGGRR: a dark blue
// Same byte order: blue F0, green E0, red D0, which is a pale blue.
constexpr unsigned kPanelBlue = 0x00F0E0D0;

} // namespace

TForm5::TForm5(Screen& screen) : ui::Form("Form5") {
    setCaption("Quillory Setup");
    setBorder(ui::BorderStyle::Dialog);
    backgroundColor = kBackdropBlue;
    setBounds({0, 0, 640, 480});
    designClientWidth = 640;
    designClientHeight = 480;
    Image2.iconResource = 1;
    Image2.setBounds({24, 24, 48, 48});
    Label1.setText("Quillory Setup");
    Label1.setBounds({88, 20, 520, 60});
    Label1.setFont({"Times New Roman", 36, true, true});
    Label1.textColor = kWhite;
    add(Image2);
    add(Label1);
    // Replaces the 640 by 480 bounds at each showing. The screen is captured by reference, so it
    // must outlive the form.
    onShow = [this, &screen] { setBounds({0, 0, screen.width(), screen.height()}); };
}

TForm4::TForm4() : ui::Form("Form4") {
    makeDialog("License Agreement & Disclaimer", 440, 300, ui::BorderStyle::Dialog);
    centerOnShow = true;
    Label1.setText("Quillory License Agreement and Disclaimer");
    Label1.setFont({"", 10, true, false});
    Label1.setBounds({12, 10, 416, 20});
    Memo1.multiline = true;
    Memo1.readOnly = true;
    Memo1.setText(kAgreement);
    Memo1.setBounds({12, 36, 416, 214});
    Button1.setCaption("&Agree");
    Button1.isDefault = true;
    Button1.setBounds({132, 262, 80, 26});
    Button2.setCaption("&Cancel");
    Button2.isCancel = true;
    Button2.setBounds({228, 262, 80, 26});
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Memo1, &Button1, &Button2}) add(*c);
}

TForm3::TForm3(Folders& folders) : ui::Form("Form3"), folders_(folders) {
    makeDialog("Choose Installation Directory", 300, 290, ui::BorderStyle::Dialog);
    centerOnShow = true;
    DriveComboBox1.editable = false;
    DriveComboBox1.reportOnChoice = true; // a drive is read when chosen, not at each arrow key
    DriveComboBox1.setBounds({12, 12, 276, 24});
    DirectoryListBox1.columns = {{"Folders", 250}};
    DirectoryListBox1.multiSelect = false;
    DirectoryListBox1.setBounds({12, 44, 276, 150});
    Label1.setText("Install Directory:");
    Label1.setBounds({12, 204, 276, 16});
    Edit1.setBounds({12, 222, 276, 22});
    BitBtn1.setCaption("OK");
    BitBtn1.isDefault = true;
    BitBtn1.setBounds({62, 254, 80, 26});
    BitBtn2.setCaption("Cancel");
    BitBtn2.isCancel = true;
    BitBtn2.setBounds({158, 254, 80, 26});
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&DriveComboBox1, &DirectoryListBox1, &Label1, &Edit1, &BitBtn1, &BitBtn2})
        add(*c);
    onShow = [this] { FormShow(); };
    DirectoryListBox1.onClick = [this] { DirectoryListBox1Click(); };
    DriveComboBox1.onChange = [this] { DriveComboBox1Change(); };
    // Each ends the modal run with the chooser still up, so that the installation window gets the
    // activation back as the chooser goes.
    BitBtn1.onClick = [this] {
        // The caller reads accepted() and not the modal result, so this flag is what hands the
        // path back.
        accepted_ = true;
        modalResult = ui::ModalResult::Ok;
    };
    // accepted_ stays false here, as FormShow set it when the chooser opened.
    BitBtn2.onClick = [this] { modalResult = ui::ModalResult::Cancel; };
}

// The path itself when it is a folder, else the nearest folder above it, else the root of its drive,
// else drive C:.
std::string TForm3::existingFolderFor(const std::string& path) {
    // Trailing backslashes go first, so "C:\" becomes "C:" and skips the loop below.
    std::string folder = path;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    // Cuts one name from the end at each turn: "C:\Apps\Tools\Quillory\Vault", then
    // "C:\Apps\Tools\Quillory", then "C:\Apps\Tools", until one can be listed. Two characters are
    // a bare drive, which is handled after the loop.
    while (folder.size() > 2) {
        if (folders_.list(folder)) return folder;
        const auto slash = folder.rfind('\\');
        // A relative name such as "Qlvault" has nothing left to cut and ends at the fallback to
        // C:.
        if (slash == std::string::npos) break;
        folder.resize(slash);
    }
    // The backslash is put back for the root, both to list it and in the result, so a root is
    // three characters long throughout this form.
    if (folder.size() == 2 && folder[1] == ':' && folders_.list(folder + "\\")) return folder + "\\";
    return "C:\\";
}

// Runs at each showing, because the chooser is one object that is used again: the flag of the last
// run is cleared and the drives are read afresh. The caller must have set startPath before.
void TForm3::FormShow() {
    accepted_ = false;
    DriveComboBox1.setItems(folders_.drives());
    const std::string folder = existingFolderFor(startPath);
    // The drive's entry has no backslash: "C:\Apps" gives "C:".
    const std::string drive = folder.substr(0, 2);
    DriveComboBox1.setItemIndex(DriveComboBox1.indexOf(drive));
    openFolder(folder.size() == 2 ? folder + "\\" : folder);
    if (!startPath.empty()) Edit1.setText(startPath);
    setFocus(DirectoryListBox1);
}

// The list shows "..", when there is a folder above, and the folders inside, by name.
void TForm3::openFolder(const std::string& folder) {
    // Set before the listing is tried, so a folder that cannot be listed still becomes the current
    // one, with no folder names in the list.
    folder_ = folder;
    std::vector<std::string> names;
    if (auto entries = folders_.list(folder))
        for (const FolderEntry& e : *entries)
            if (e.isFolder) names.push_back(e.name);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
    std::vector<ui::ListView::Row> rows;
    // A root such as "C:\" has three characters, and a longer path has a folder above it. The row
    // is added after the sort so that it stays first.
    if (folder.size() > 3) rows.push_back({".."});
    for (std::string& n : names) rows.push_back({std::move(n)});
    DirectoryListBox1.setRows(std::move(rows));
    // The field gets a suggested install path and not the bare folder: for "C:\Apps" it is
    // "C:\Apps\qlvault".
    Edit1.setText(chooserPath(folder));
}

void TForm3::DirectoryListBox1Click() {
    const int row = DirectoryListBox1.firstSelected();
    // A click may leave no row selected.
    if (row < 0) return;
    const std::string name(DirectoryListBox1.row(row)[0]);
    if (name == "..") {
        const auto slash = folder_.rfind('\\');
        // In "C:\Apps\Tools" the last backslash is at 7, which leaves "C:\Apps". In "C:\Apps" it
        // is at 2, and cutting there would leave "C:", so three characters are kept to give the
        // root "C:\".
        openFolder(slash <= 2 ? folder_.substr(0, 3) : folder_.substr(0, slash));
    } else {
        // Only a root ends in a backslash: "C:\" takes "Apps" directly, while "C:\Apps" needs one
        // before "Tools".
        openFolder(folder_.back() == '\\' ? folder_ + name : folder_ + "\\" + name);
    }
}

void TForm3::DriveComboBox1Change() {
    // Without a choice the index is negative, and the cast below would turn it into a huge
    // subscript.
    if (DriveComboBox1.itemIndex() < 0) return;
    openFolder(DriveComboBox1.items()[static_cast<std::size_t>(DriveComboBox1.itemIndex())] + "\\");
}

// Lays out the window with both panels hidden and sets the handlers, those of the agreement
// included. The other forms are kept by reference and must outlive this one; SetupForms sees to
// that by declaring form1 last, so that it is made last and destroyed first.
TForm1::TForm1(SetupServices services, TForm3& form3, TForm4& form4, TForm5& form5)
    : ui::Form("Form1"), Timer1(services.timers, 100), Timer4(services.timers, 300), s_(services),
      installer_(services.installer), form3_(form3), form4_(form4), form5_(form5) {
    makeDialog("Installation", 347, 184, ui::BorderStyle::Dialog);
    centerOnShow = true;
    backgroundColor = kPanelBlue;
    Image1.setBounds({12, 10, 32, 32});
    Label1.setText("Install to:");
    Label1.setBounds({56, 16, 60, 16});
    Edit1.setText(layout::kDefaultInstallFolder);
    Edit1.setBounds({56, 34, 200, 22});
    BitBtn1.setCaption("Browse");
    BitBtn1.setBounds({264, 33, 72, 24});
    CheckBox1.setCaption("Add Icon to Deskop");
    CheckBox1.setBounds({56, 68, 200, 20});
    CheckBox2.setCaption("Add Link to Start Menu");
    CheckBox2.setBounds({56, 92, 200, 20});
    BitBtn3.setCaption("Install");
    BitBtn3.isDefault = true;
    BitBtn3.setBounds({88, 140, 80, 28});
    BitBtn2.setCaption("Quit");
    BitBtn2.isCancel = true;
    BitBtn2.setBounds({180, 140, 80, 28});

    // As large as the window's content, so that it covers the controls under it once shown and
    // brought to the front.
    pnlProcessing.setBounds({0, 0, 347, 184});
    pnlProcessing.setVisible(false);
    Label2.setText("Installing: Please wait...");
    Label2.setFont({"", 12, true, false});
    Label2.align = ui::Align::Center;
    // At the top and the bottom, clear of the question that the profile search may ask, which is
    // centred on the window.
    Label2.setBounds({0, 8, 347, 24});
    Label3.setText("(This may take up to 60 seconds.)");
    Label3.align = ui::Align::Center;
    Label3.setBounds({0, 160, 347, 18});
    pnlProcessing.add(Label2);
    pnlProcessing.add(Label3);

    pnlComplete.setBounds({0, 0, 347, 184});
    pnlComplete.setVisible(false);
    Label4.setText("Install Completed Successfully!");
    Label4.setFont({"", 12, true, false});
    Label4.align = ui::Align::Center;
    Label4.setBounds({0, 30, 347, 24});
    Label5.setText("Quillory will now run so that you may");
    Label5.align = ui::Align::Center;
    Label5.setBounds({0, 70, 347, 18});
    Label6.setText("enter your new password and customize settings.");
    Label6.align = ui::Align::Center;
    Label6.setBounds({0, 90, 347, 18});
    Button1.setCaption("OK");
    Button1.isDefault = true; // pressed by Enter once the installation's own buttons are hidden
    Button1.setBounds({133, 130, 80, 28});
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label4, &Label5, &Label6, &Button1}) pnlComplete.add(*c);

    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&Image1, &Label1, &Edit1, &BitBtn1, &CheckBox1, &CheckBox2, &BitBtn3,
                                             &BitBtn2, &pnlProcessing, &pnlComplete})
        add(*c);

    Timer1.onTimer = [this] {
        // Disabled before the modal run, which lasts as long as the agreement is up: a timer still
        // running could fire again meanwhile and show it twice.
        Timer1.setEnabled(false);
        s_.installer.dialogs.showModal(form4_);
    };
    Timer4.onTimer = [this] {
        // Stopped first for the same reason as Timer1.
        Timer4.setEnabled(false);
        s_.installer.dialogs.showModal(*this);
    };
    BitBtn1.onClick = [this] {
        // Must come before showModal, because the chooser's FormShow reads it.
        form3_.startPath = Edit1.text();
        (void)s_.installer.dialogs.showModal(form3_);
        // After Cancel the chooser's field may hold an edited path, which must not come back here.
        if (form3_.accepted()) Edit1.setText(form3_.Edit1.text());
        setFocus(Edit1);
    };
    BitBtn3.onClick = [this] { btnOKClick(); };
    BitBtn2.onClick = [this] { close(); };
    Button1.onClick = [this] { Button1Click(); };
    // The common end of the installer. closing_ is set before the other windows are closed,
    // because the agreement's onClose calls close() on this form again while accepted_ is false;
    // the second call returns at once.
    onClose = [this] {
        if (closing_) return;
        closing_ = true;
        form5_.close();
        form3_.close();
        form4_.close();
        s_.application.terminate();
    };

    form4_.Button1.onClick = [this] { Form4Agree(); };
    form4_.Button2.onClick = [this] { Form4Cancel(); };
    form4_.onShow = [this] { hide(); };
    // Closing the agreement without having agreed ends the installer. After "Agree" accepted_ is
    // already true, and the close passes quietly.
    form4_.onClose = [this] {
        if (!accepted_) close();
    };
}

// Starts the chain of windows. A running vault only brings a notice here and does not stop the
// start; the check that holds back the installation is made in btnOKClick.
void TForm1::FormCreate() {
    if (installer_.vaultRunning())
        s_.installer.dialogs.message(ui::MessageKind::Plain, kVaultRunningNotice, ui::MessageButtons::Ok);
    choices_ = {};
    Timer1.setEnabled(true);
}

void TForm1::Form4Agree() {
    // Must be set before form4_.close() below, or the agreement's onClose would take the close for
    // a refusal and end the installer.
    accepted_ = true;
    hide();
    // The installation window is shown from a later timer tick, not from inside this handler,
    // which still belongs to the agreement's modal run.
    Timer4.setEnabled(true);
    form4_.close();
}

// accepted_ stays false, and close() runs this form's onClose, which closes the remaining windows.
void TForm1::Form4Cancel() {
    form4_.hide();
    close();
}

// Checks first, then changes: a refusal leaves the window open for another try, while a failed
// installation ends the program. The order is refusal, rewritereg, install, and the completion
// panel only after success.
void TForm1::btnOKClick() {
    if (installing_) return;
    std::string folder;
    // Gives the text to show when the installation may not start, for instance for a path that is
    // not full or a vault that is running. Otherwise folder receives the path to use.
    if (const std::optional<std::string> refused = installer_.refusal(Edit1.text(), &folder)) {
        s_.installer.dialogs.message(ui::MessageKind::Warning, *refused, ui::MessageButtons::Ok);
        setFocus(Edit1);
        return;
    }
    installing_ = true;
    setEnabled(false);
    // Undoes both settings on every way out of the function, the early return after a failed
    // installation included.
    struct Restore {
        TForm1& form;
        ~Restore() {
            form.installing_ = false;
            form.setEnabled(true);
        }
    } restore{*this};
    // The callback shows and hides the waiting panel while rewritereg works. Its answer is passed
    // on to install below.
    const bool forget = installer_.rewritereg([this](bool on) {
        pnlProcessing.setVisible(on);
        if (on) pnlProcessing.bringToFront();
    });
    // The folder that refusal handed back, not the field's raw text. choices_ is a member because
    // Button1Click needs the folder again later.
    choices_.installFolder = folder;
    choices_.desktopShortcut = CheckBox1.checked();
    choices_.startMenuShortcuts = CheckBox2.checked();
    if (!installer_.install(choices_, forget)) {
        close();
        return;
    }
    showCompletion();
}

// The input controls are hidden and not just covered, so that neither the keyboard nor the default
// button reaches them. Image1 stays visible under the panel.
void TForm1::showCompletion() {
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&Label1, &Edit1, &BitBtn1, &CheckBox1, &CheckBox2, &BitBtn3, &BitBtn2})
        c->setVisible(false);
    pnlComplete.setVisible(true);
    pnlComplete.bringToFront();
    setFocus(Button1);
}

void TForm1::Button1Click() {
    // Comes before close(), which terminates the application. The folder is the one installed to,
    // whatever the hidden field holds.
    installer_.startVaultAndReadme(choices_.installFolder);
    close();
}

} // namespace ql::setup
