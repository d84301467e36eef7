#pragma once
// The drawing surface of a printed page, as the invoice layout sees it. The
// render layer draws it with Qt on recorded pages and PDF files; the tests
// record the calls. Coordinates are device pixels from the top left corner of
// the printable area; texts are Windows-1252.

#include <string>
#include <string_view>

namespace vardo {

// The five fonts of the invoice page (Arial; Liberation Sans here), sized in
// points at the device's resolution.
enum class PrintFont {
    Normal, // 10 regular
    Bold,   // 10 bold
    Large,  // 18 bold
    Small,  // 8 regular
    Note,   // 8 bold underlined
};
// The size of a print font in points.
int pointSize(PrintFont font);

enum class TextAlign { Left, Right, Centre };

struct PageRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PageRect&) const = default;
};

// The printable area of a page and where it lies on the paper.
struct PageMetrics {
    double width = 0, height = 0;     // printable area, device pixels
    double widthMm = 0, heightMm = 0; // printable area, millimetres
    double offsetX = 0, offsetY = 0;  // printable area from the paper's edges, pixels
    bool operator==(const PageMetrics&) const = default;
};

class PrintPage {
public:
    virtual ~PrintPage() = default;

    virtual void startPage() = 0;
    virtual void endPage() = 0;
    virtual PageMetrics metrics() const = 0;

    // Text in black without background, its top at y; x is where it starts
    // (Left), ends (Right) or has its middle (Centre).
    virtual void text(double x, double y, std::string_view text, PrintFont font, TextAlign align) = 0;
    // Text starting at (x, y), cut to the box.
    virtual void clippedText(double x, double y, const PageRect& box, std::string_view text,
                             PrintFont font) = 0;
    // A line in the default pen (black, one pixel).
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    // The picture file stretched to fill the box; nothing when it cannot be read.
    virtual void bitmap(const std::string& file, const PageRect& box) = 0;
    // How wide the text is in pixels, in that font.
    virtual double textWidth(std::string_view text, PrintFont font) = 0;
};

} // namespace vardo
