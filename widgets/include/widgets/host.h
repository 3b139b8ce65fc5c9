// What a form needs from its surroundings: message boxes, modal dialogs and the application.
// The Win32 backend provides the real ones; tests provide scripted ones.
#pragma once

#include <platform/capture_shield.h>
#include <platform/keys.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ql::ui {

class Control;
class Form;
class MenuItem;

enum class MessageKind { Information, Warning, Error, Confirmation, Plain };
enum class MessageButtons { Ok, YesNo };
enum class MessageResult { Ok, Yes, No };
enum class ModalResult { None, Ok, Cancel };

// What the save dialog shows. It asks before overwriting a file and hides the read-only box.
struct SaveFileRequest {
    std::string filter;           // pairs of name and patterns: "HTM files (*.htm)|*.HTM|All files (*.*)|*.*"
    std::string defaultExtension; // without the dot, added to a name typed without one
    std::string fileName;         // the name preset in the dialog: the one chosen last
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with the program's caption and the icon of its kind.
    virtual MessageResult message(MessageKind kind, const std::string& text, MessageButtons buttons) = 0;
    // Shows form modally until its modal result is set; then hides it and returns the result.
    virtual ModalResult showModal(Form& form) = 0;
    // The common dialogs: a file to open (filter as "Executable Files|*.exe") and a folder, the picker
    // showing the title and opening at the initial folder.
    virtual std::optional<std::string> chooseFile(const std::string& filter, const std::string& initial) = 0;
    virtual std::optional<std::string> chooseFolder(const std::string& title, const std::string& initial) = 0;
    // The save dialog: the full path chosen, or nullopt on Cancel.
    virtual std::optional<std::string> saveFile(const SaveFileRequest& request) = 0;
    // Runs a pop-up menu with its top left corner at the bottom left corner of a shown control, and the
    // chosen item's handler.
    virtual void popUpMenu(MenuItem& menu, const Control& below) = 0;

    // How many modal windows of the program are open now: dialogs, message boxes and pickers.
    // Global hot keys arrive inside every modal loop; while one is open they must not act.
    [[nodiscard]] int modalDepth() const { return modalDepth_; }
    // Brings the innermost modal window to the front.
    virtual void bringModalToFront() = 0;

protected:
    // Held by an implementation for as long as one of its modal windows is up.
    class ModalScope {
    public:
        explicit ModalScope(Dialogs& dialogs) : dialogs_(dialogs) { ++dialogs_.modalDepth_; }
        ~ModalScope() { --dialogs_.modalDepth_; }
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

    private:
        Dialogs& dialogs_;
    };

private:
    int modalDepth_ = 0;
};

// Modifiers of a global hot key.
using ql::KeyModifier;
using ql::ModAlt;
using ql::ModCtrl;
using ql::ModShift;

class Application {
public:
    virtual ~Application() = default;
    virtual void bringToFront() = 0;
    virtual void restore() = 0;
    // Ends the message loop.
    virtual void terminate() = 0;
    virtual void hideTaskbarWindow() = 0;
    [[nodiscard]] virtual std::vector<std::string> arguments() = 0;
    [[nodiscard]] virtual std::string programPath() = 0;
    // Suspends drawing of a form while work changes many rows (LockWindowUpdate).
    virtual void lockDrawing(Form* form) = 0;
    // Called often during long work on the window thread: lets the windows repaint, and says whether
    // the user pressed Esc since the last call. Other typing is dropped meanwhile; clicks wait.
    [[nodiscard]] virtual bool keepPainting() = 0;
    // The hourglass while the window thread works (it holds until messages run again), and back.
    virtual void setBusyCursor(bool busy) = 0;
    virtual void beep() = 0;
    // Puts a form in front of every other window, above the always-on-top ones too when it is topmost.
    virtual void bringFormToFront(Form& form) = 0;
    // Keeps a shown form out of screen captures and screen sharing, as far as the system can.
    virtual CaptureShield shieldFromCapture(Form& form) = 0;
    // Global hot keys of the main window; a press reaches the main form's onHotKey. Registering
    // fails when another program holds the keys.
    virtual bool registerHotKey(int id, std::uint8_t key, unsigned modifiers) = 0;
    virtual void unregisterHotKey(int id) = 0;
};

// The hourglass for the life of a scope of long work on the window thread.
class BusyCursor {
public:
    explicit BusyCursor(Application& app) : app_(app) { app_.setBusyCursor(true); }
    ~BusyCursor() { app_.setBusyCursor(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Application& app_;
};

inline MessageResult inform(Dialogs& d, const std::string& text) {
    return d.message(MessageKind::Information, text, MessageButtons::Ok);
}
inline MessageResult showError(Dialogs& d, const std::string& text) {
    return d.message(MessageKind::Error, text, MessageButtons::Ok);
}
inline bool confirm(Dialogs& d, const std::string& text) {
    return d.message(MessageKind::Confirmation, text, MessageButtons::YesNo) == MessageResult::Yes;
}

// Runs an event handler; a failure of the registry or of anything else ends the handler and is
// shown in an error box, as the class library of old did.
void runGuarded(Dialogs& dialogs, const std::function<void()>& handler);

} // namespace ql::ui
