// Small operating-system services: shell open, the screen, files and folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ql {

// The verb of a shell open: the target's default action, or "open".
enum class ShellVerb { Default, Open };

// Opening a document or address with its registered handler.
class Shell {
public:
    virtual ~Shell() = default;
    // ShellExecute with the main window as owner, SW_SHOWNORMAL. Returns false when the shell refused.
    [[nodiscard]] virtual bool open(const std::string& target, const std::string& parameters,
                                    const std::string& workingFolder, ShellVerb verb) = 0;
};

// The screen's size in logical units of 96 per inch, the unit in which windows are placed.
class Screen {
public:
    virtual ~Screen() = default;
    [[nodiscard]] virtual int width() = 0;
    [[nodiscard]] virtual int height() = 0;
};

// The clipboard's text (CF_TEXT: 8-bit text in the system's code page).
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // nullopt when the clipboard holds no text.
    [[nodiscard]] virtual std::optional<std::string> text() = 0;
    // Replaces what the clipboard held. The vault's text may hold passwords, so it is marked to be kept
    // out of the clipboard history, of clipboard monitors and of the cloud clipboard. Returns false when
    // the clipboard could not be had.
    [[nodiscard]] virtual bool setText(const std::string& text) = 0;
    // A number that changes with every change of the clipboard, by any program.
    [[nodiscard]] virtual std::uint32_t sequenceNumber() = 0;
    // Empties the clipboard. Returns false when the clipboard could not be had.
    [[nodiscard]] virtual bool clear() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    [[nodiscard]] virtual bool folderExists(const std::string& path) = 0;
};

} // namespace ql
