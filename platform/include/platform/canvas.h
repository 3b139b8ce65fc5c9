// A surface that the printed list is drawn on: on Windows a printer's device context, in tests a
// recording. Coordinates are the surface's own units (printer units), with the origin at the top
// left corner of the printable area.
#pragma once

#include <string_view>

namespace ql {

struct TextExtent {
    int width = 0, height = 0;
};

class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;

    // The printable area and the vertical resolution (units per inch).
    [[nodiscard]] virtual int pageWidth() const = 0;
    [[nodiscard]] virtual int pageHeight() const = 0;
    [[nodiscard]] virtual int unitsPerInch() const = 0;

    // A page begins and ends; the printer canvas makes each page a print document of its own.
    virtual void startPage() = 0;
    virtual void endPage() = 0;

    virtual void setFont(std::string_view name, int pointSize, bool bold) = 0;
    virtual void setPenWidth(int width) = 0;
    // The size of a text in the current font.
    [[nodiscard]] virtual TextExtent textExtent(std::string_view text) = 0;
    // Draws a text with its top left corner at (x, y), unclipped.
    virtual void textOut(int x, int y, std::string_view text) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
};

} // namespace ql
