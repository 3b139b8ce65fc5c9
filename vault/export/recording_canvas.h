// A canvas for tests: it records what is drawn, page by page, with text of a fixed size.
#pragma once

#include <platform/canvas.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ql {

// Pages must be started and ended in turn: starting twice, ending an unopened page or drawing
// outside one throws std::logic_error. Font and pen may be set at any time and stay in force
// across pages; each text or line stores the size, weight or pen width current when it was drawn.
class RecordingCanvas : public PrintCanvas {
public:
    struct Text {
        int x, y;
        std::string text;
        int points;
        bool bold;
    };
    struct Line {
        int x1, y1, x2, y2, pen;
    };
    struct Page {
        std::vector<Text> texts;
        std::vector<Line> lines;
    };

    // Text is `unitsPerPoint` units high per point and 10 units wide per byte.
    RecordingCanvas(int width, int height, int unitsPerInch, double unitsPerPoint)
        : width_(width), height_(height), unitsPerInch_(unitsPerInch), unitsPerPoint_(unitsPerPoint) {}

    int pageWidth() const override { return width_; }
    int pageHeight() const override { return height_; }
    int unitsPerInch() const override { return unitsPerInch_; }
    void startPage() override {
        if (open_) throw std::logic_error("page started twice");
        open_ = true;
        pages.emplace_back();
    }
    void endPage() override {
        if (!open_) throw std::logic_error("page ended without a start");
        open_ = false;
    }
    void setFont(std::string_view name, int points, bool bold) override {
        // Just the last name set is kept; a recorded Text has no font name.
        fontName = name;
        points_ = points;
        bold_ = bold;
    }
    void setPenWidth(int width) override { pen_ = width; }
    TextExtent textExtent(std::string_view text) override {
        // With 2.5 units per point, "abc" at 10 points is 30 wide and 25 high; a fraction is cut
        // off, and before the first setFont the height is 0.
        return {static_cast<int>(text.size()) * 10, static_cast<int>(points_ * unitsPerPoint_)};
    }
    void textOut(int x, int y, std::string_view text) override {
        current().texts.push_back({x, y, std::string(text), points_, bold_});
    }
    void line(int x1, int y1, int x2, int y2) override { current().lines.push_back({x1, y1, x2, y2, pen_}); }

    bool pageOpen() const { return open_; }

    std::vector<Page> pages;
    std::string fontName;

private:
    Page& current() {
        // An ended page is still the last in `pages`, so without this check later drawing would be
        // added to it.
        if (!open_) throw std::logic_error("drawing outside a page");
        return pages.back();
    }

    int width_, height_, unitsPerInch_;
    double unitsPerPoint_;
    int points_ = 0, pen_ = 1;
    bool bold_ = false, open_ = false;
};

} // namespace ql
