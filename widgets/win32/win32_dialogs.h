// The real message boxes, modal dialogs and common dialogs.
#pragma once

#include "win32_context.h"

#include <widgets/host.h>

namespace ql::ui {

class Win32Dialogs final : public Dialogs {
public:
    explicit Win32Dialogs(UiContext& ui) : ui_(ui) {}
    MessageResult message(MessageKind kind, const std::string& text, MessageButtons buttons) override;
    ModalResult showModal(Form& form) override;
    std::optional<std::string> chooseFile(const std::string& filter, const std::string& initial) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& initial) override;
    std::optional<std::string> saveFile(const SaveFileRequest& request) override;
    void popUpMenu(MenuItem& menu, const Control& below) override;
    void bringModalToFront() override;

    // Runs a common dialog of another part of the backend (the printer's) as a modal window of the
    // program's, owned by the window that message boxes belong to.
    template <typename Run> auto runModal(Run run) {
        ModalScope scope(*this);
        return run(ui_.ownerWindow());
    }

private:
    UiContext& ui_;
};

} // namespace ql::ui
