// A host for tests: message boxes are recorded and answered from a script, modal dialogs are run
// by scripts that fill them in and press their buttons, and the application records what it was asked.
#pragma once

#include <widgets/widgets.h>

#include <deque>
#include <stdexcept>

namespace ql::ui {

class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        MessageKind kind;
        std::string text;
        MessageButtons buttons;
    };
    std::vector<Shown> shown;
    std::deque<MessageResult> answers;                      // for Yes/No questions, in order
    std::deque<std::function<void(Form&)>> modalScripts;    // one call per step of a modal dialog
    std::vector<std::string> modalCaptions;                 // every modal dialog shown

    MessageResult message(MessageKind kind, const std::string& text, MessageButtons buttons) override {
        shown.push_back({kind, text, buttons});
        if (buttons == MessageButtons::Ok) return MessageResult::Ok;
        if (answers.empty()) throw std::logic_error("unscripted question: " + text);
        MessageResult r = answers.front();
        answers.pop_front();
        return r;
    }

    ModalResult showModal(Form& form) override {
        modalCaptions.push_back(form.caption());
        form.modal = true;
        form.modalResult = ModalResult::None;
        form.show();
        while (form.modalResult == ModalResult::None) {
            if (modalScripts.empty()) {
                form.modal = false;
                form.hide();
                throw std::logic_error("unscripted modal dialog: " + form.caption());
            }
            auto step = std::move(modalScripts.front());
            modalScripts.pop_front();
            step(form);
        }
        form.modal = false;
        form.hide();
        return form.modalResult;
    }

    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const Shown& s : shown) t.push_back(s.text);
        return t;
    }
};

class RecordingApplication final : public Application {
public:
    void bringToFront() override { ++broughtToFront; }
    void restore() override { ++restored; }
    void terminate() override { terminated = true; }
    void hideTaskbarWindow() override { taskbarHidden = true; }
    std::vector<std::string> arguments() override { return args; }
    std::string programPath() override { return path; }
    void lockDrawing(Form* form) override { lockLog.push_back(form != nullptr); }

    int broughtToFront = 0, restored = 0;
    bool terminated = false, taskbarHidden = false;
    std::vector<std::string> args;
    std::string path = "C:\\Program Files\\Quillory\\qlvault.exe";
    std::vector<bool> lockLog;
};

} // namespace ql::ui
