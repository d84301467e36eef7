#pragma once
// The text grid the invoice page is laid out on: the printable area divided into
// 80 columns and 66 rows, whatever the printer's resolution, with a left margin
// of 7 columns that every column of the layout counts from. The grid keeps the
// current row (in pixels), the line advance and where the last text ended.

#include <optional>
#include <string>
#include <vector>

#include "print/page.h"

namespace vardo {

// Where one piece of text goes; see PRINTTXT.
struct TextPlace {
    // From the margin; none starts a new line at the margin; 0 continues where
    // the previous text ended.
    std::optional<double> column;
    bool right = false;           // ends at column + width
    std::optional<double> width;  // columns; for right alignment defaults to the text's length
    bool centre = false;          // centred on the printable width
    PrintFont font = PrintFont::Normal;
    std::optional<double> clip;   // columns the text is cut to
};

class PageGrid {
public:
    static constexpr double kColumns = 80, kRows = 66;

    explicit PageGrid(PrintPage& page, double margin = 7);

    PrintPage& page() { return page_; }
    // Begins and ends a page; a new page starts at row 0.
    void startPage();
    void endPage();

    // Draws the texts joined by single blanks; without a column it first starts
    // a new line (no texts: a blank line).
    void PRINTTXT(const std::vector<std::string>& texts, const TextPlace& place = {});
    // A rule under the current line: across the text area, or from a column for
    // a length in columns.
    void PRINTLINE();
    void PRINTLINE(double column, double length);
    // The advance of the following new lines, in rows.
    void PFEED(double rows) { advance_ = rows; }
    // The current row, in pixels (0 is the top of the page).
    void SETPROW(double pixels) { row_ = pixels; }
    double row() const { return row_; }

    // Grid positions in pixels: column c (counted from the paper's grid, not the
    // margin) and row r.
    double columnX(double column) const;
    double rowY(double row) const;
    double margin() const { return margin_; }
    // Character height of a font at the page's vertical resolution.
    double fontHeight(PrintFont font) const;

private:
    PrintPage& page_;
    PageMetrics metrics_;
    double margin_;
    double advance_ = 1;
    double row_ = 0;
    double lastEnd_ = 0; // x where the last text ended
};

} // namespace vardo
