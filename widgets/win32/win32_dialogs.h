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
    void bringModalToFront() override;

private:
    UiContext& ui_;
};

} // namespace ql::ui
