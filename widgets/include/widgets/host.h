// What a form needs from its surroundings: message boxes, modal dialogs and the application.
// The Win32 backend provides the real ones; tests provide scripted ones.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ql::ui {

class Form;

enum class MessageKind { Information, Warning, Error, Confirmation, Plain };
enum class MessageButtons { Ok, YesNo };
enum class MessageResult { Ok, Yes, No };
enum class ModalResult { None, Ok, Cancel };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with the caption "Quillory" and the icon of its kind.
    virtual MessageResult message(MessageKind kind, const std::string& text, MessageButtons buttons) = 0;
    // Shows form modally until its modal result is set; then hides it and returns the result.
    virtual ModalResult showModal(Form& form) = 0;
};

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
