// A host for tests: message boxes are recorded and answered from a script, modal dialogs are run
// by scripts that fill them in and press their buttons, and the application records what it was asked.
#pragma once

#include <widgets/widgets.h>

#include <deque>
#include <map>
#include <set>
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
    std::deque<MessageResult> answers;                   // for Yes/No questions, in order
    std::deque<std::function<void(Form&)>> modalScripts; // one call per step of a modal dialog
    std::vector<std::string> modalCaptions;              // every modal dialog shown

    // Runs while each message box is up, as a hot key pressed then would.
    std::function<void(const Shown&)> whileMessageShown;
    int broughtToFront = 0; // bringModalToFront calls

    MessageResult message(MessageKind kind, const std::string& text, MessageButtons buttons) override {
        ModalScope scope(*this);
        shown.push_back({kind, text, buttons});
        if (whileMessageShown) {
            const Shown current = shown.back(); // the callback may show more
            whileMessageShown(current);
        }
        if (buttons == MessageButtons::Ok) return MessageResult::Ok;
        if (answers.empty()) throw std::logic_error("unscripted question: " + text);
        MessageResult r = answers.front();
        answers.pop_front();
        return r;
    }

    ModalResult showModal(Form& form) override {
        ModalScope scope(*this);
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

    std::deque<std::optional<std::string>> chosenPaths; // answers of the file and folder pickers
    struct FolderPicker {
        std::string title, initial;
    };
    std::vector<FolderPicker> folderPickers; // every folder picker opened
    std::optional<std::string> chooseFile(const std::string&, const std::string&) override { return nextPath(); }
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& initial) override {
        folderPickers.push_back({title, initial});
        return nextPath();
    }
    std::vector<SaveFileRequest> saveDialogs;               // every save dialog shown
    std::deque<std::optional<std::string>> chosenSavePaths; // its answers
    std::optional<std::string> saveFile(const SaveFileRequest& request) override {
        ModalScope scope(*this);
        saveDialogs.push_back(request);
        if (chosenSavePaths.empty()) throw std::logic_error("unscripted save dialog");
        auto p = chosenSavePaths.front();
        chosenSavePaths.pop_front();
        return p;
    }
    // Every pop-up menu run at a control: the menu's and the control's names. The script picks an item
    // by name, or none.
    std::vector<std::pair<std::string, std::string>> popUps;
    std::deque<std::string> popUpChoices;
    void popUpMenu(MenuItem& menu, const Control& below) override {
        ModalScope scope(*this);
        popUps.emplace_back(menu.name, below.name());
        if (menu.onPopup) menu.onPopup();
        if (popUpChoices.empty()) return;
        const std::string choice = popUpChoices.front();
        popUpChoices.pop_front();
        MenuItem* item = menu.find(choice);
        if (!item) throw std::logic_error("no such menu item: " + choice);
        item->click();
    }
    void bringModalToFront() override { ++broughtToFront; }
    std::optional<std::string> nextPath() {
        ModalScope scope(*this);
        if (chosenPaths.empty()) throw std::logic_error("unscripted file or folder picker");
        auto p = chosenPaths.front();
        chosenPaths.pop_front();
        return p;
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
    // Esc "arrives" at the call numbered escapeAt (from 1).
    bool keepPainting() override { return ++paintCalls == escapeAt; }
    int paintCalls = 0, escapeAt = 0;
    void setBusyCursor(bool busy) override { busyLog.push_back(busy); }
    std::vector<bool> busyLog;
    void beep() override { ++beeps; }
    void bringFormToFront(Form& form) override { frontLog.push_back(form.name()); }
    std::vector<std::string> frontLog;
    CaptureShield shieldFromCapture(Form& form) override {
        shieldLog.push_back(form.name());
        return shield;
    }
    std::vector<std::string> shieldLog;
    CaptureShield shield = CaptureShield::Excluded;
    bool registerHotKey(int id, std::uint8_t key, unsigned modifiers) override {
        hotKeyLog.push_back("register " + std::to_string(id) + " " + std::to_string(key) + " " +
                            std::to_string(modifiers));
        if (refuseHotKeys || heldElsewhere.count(id)) return false;
        hotKeys[id] = {key, modifiers};
        return true;
    }
    void unregisterHotKey(int id) override {
        hotKeyLog.push_back("unregister " + std::to_string(id));
        hotKeys.erase(id);
    }
    int beeps = 0;
    bool refuseHotKeys = false;
    std::set<int> heldElsewhere; // identifiers whose keys another program holds
    std::map<int, std::pair<std::uint8_t, unsigned>> hotKeys;
    std::vector<std::string> hotKeyLog;

    int broughtToFront = 0, restored = 0;
    bool terminated = false, taskbarHidden = false;
    std::vector<std::string> args;
    std::string path = "C:\\Program Files\\Quillory\\qlvault.exe";
    std::vector<bool> lockLog;
};

} // namespace ql::ui
