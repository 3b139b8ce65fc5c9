// A printer for tests: its dialogs answer from scripts and its canvases are made by the test.
#pragma once

#include <widgets/printer.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

namespace ql::ui {

class ScriptedPrinter final : public Printer {
public:
    std::deque<bool> setupAnswers;
    std::deque<std::optional<PrintFontChoice>> fontAnswers;
    std::deque<std::optional<PageChoice>> pageAnswers;
    // Makes the canvas of each open(); it may throw, as a missing printer does.
    std::function<std::unique_ptr<PrintCanvas>()> makeCanvas;

    int setups = 0;
    std::vector<PrintFontChoice> fontPresets;           // every font dialog's preset
    std::vector<std::pair<int, int>> pageRangesOffered; // every print dialog's first and last page
    struct Opened {
        bool landscape;
        std::string documentName;
    };
    std::vector<Opened> opened;

    bool setup() override {
        ++setups;
        return next(setupAnswers, "printer setup");
    }
    std::optional<PrintFontChoice> chooseFont(const PrintFontChoice& preset) override {
        fontPresets.push_back(preset);
        return next(fontAnswers, "font dialog");
    }
    std::optional<PageChoice> choosePages(int firstPage, int lastPage) override {
        pageRangesOffered.emplace_back(firstPage, lastPage);
        return next(pageAnswers, "print dialog");
    }
    std::unique_ptr<PrintCanvas> open(bool landscape, const std::string& documentName) override {
        opened.push_back({landscape, documentName});
        if (!makeCanvas) throw std::logic_error("no canvas scripted");
        return makeCanvas();
    }

private:
    template <typename T> static T next(std::deque<T>& answers, const char* what) {
        if (answers.empty()) throw std::logic_error(std::string("unscripted ") + what);
        T answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

} // namespace ql::ui
