/*
 * Turns grid positions into device pixels and draws texts and rules on the wrapped PrintPage.
 * Columns and rows divide the current printable width and height by 80 and 66, and the metrics are
 * read again at each startPage, so a page of another size is measured afresh. PRINTTXT keeps the
 * running row in pixels and the x where the last text ended, so a later text can continue from
 * there. PFEED sets the advance that later new lines use.
 */
#include "print/page_grid.h"

#include <algorithm>

#include "common/format.h"

namespace vardo {

int pointSize(PrintFont font) {
    switch (font) {
    case PrintFont::Large: return 18;
    case PrintFont::Small:
    case PrintFont::Note: return 8;
    default: return 10;
    }
}

PageGrid::PageGrid(PrintPage& page, double margin)
    : page_(page), metrics_(page.metrics()), margin_(margin) {}

void PageGrid::startPage() {
    metrics_ = page_.metrics();
    row_ = 0;
    page_.startPage();
}

void PageGrid::endPage() {
    page_.endPage();
    row_ = 0;
}

double PageGrid::columnX(double column) const {
    // Example: on a printable width of 4960 pixels, column 10 is 10 * 4960 / 80 = 620.
    return column * metrics_.width / kColumns;
}

double PageGrid::rowY(double row) const {
    return row * metrics_.height / kRows;
}

double PageGrid::fontHeight(PrintFont font) const {
    // Without a millimetre height the resolution is unknown and the height is 0.
    if (metrics_.heightMm <= 0) return 0;
    // Pixels per millimetre times 25.4 gives dots per inch; a point is 1/72 inch. Example: 7016
    // pixels on 297 mm is 600 dpi, so 10 points are about 83 pixels.
    const double dotsPerInch = metrics_.height / metrics_.heightMm * 25.4;
    return pointSize(font) * dotsPerInch / 72;
}

void PageGrid::PRINTTXT(const std::vector<std::string>& texts, const TextPlace& place) {
    std::string joined;
    for (const std::string& t : texts) {
        if (&t != &texts.front()) joined += ' ';
        joined += t;
    }
    const std::string text = O2A(joined);
    // Row 0 marks a fresh page, so the first text goes two rows down; SETPROW(0) has the same
    // effect.
    if (row_ == 0) row_ = rowY(2);
    // The advance comes before the empty check, so an empty list still moves down a line.
    if (!place.column) row_ += rowY(advance_);
    if (texts.empty()) return;

    const double column = place.column.value_or(0);
    const double start = columnX(column + margin_);
    const double width = page_.textWidth(text, place.font);
    // True only for an engaged 0; a missing column compares unequal and is drawn at the margin
    // below, and right, centre and clip are ignored here.
    if (place.column == 0.0) {
        page_.text(lastEnd_, row_, text, place.font, TextAlign::Left);
        lastEnd_ += width;
    } else if (place.right) {
        // Without a width, right alignment counts one column per byte of the text.
        const double columns = place.width.value_or(static_cast<double>(text.size()));
        lastEnd_ = columnX(column + columns + margin_);
        page_.text(lastEnd_, row_, text, place.font, TextAlign::Right);
    } else if (place.centre && !place.width) {
        page_.text(metrics_.width / 2, row_, text, place.font, TextAlign::Centre);
        lastEnd_ = (metrics_.width + width) / 2;
    } else if (place.clip) {
        // The box starts 3 pixels left of the text, reaches 2 pixels past the clip columns and is
        // 1.5 font heights tall; lastEnd_ never passes its right edge.
        const double boxRight = columnX(column + *place.clip + margin_) + 2;
        const PageRect box{start - 3, row_, boxRight, row_ + 1.5 * fontHeight(place.font)};
        page_.clippedText(start, row_, box, text, place.font);
        lastEnd_ = std::min(start + width, boxRight);
    } else {
        page_.text(start, row_, text, place.font, TextAlign::Left);
        lastEnd_ = start + width;
    }
}

void PageGrid::PRINTLINE() {
    // Two pixels under the next row line, from the left margin to as far from the right edge.
    const double y = row_ + rowY(1) + 2;
    page_.line(columnX(margin_), y, columnX(kColumns - margin_), y);
}

void PageGrid::PRINTLINE(double column, double length) {
    const double y = row_ + rowY(1);
    page_.line(columnX(column + margin_), y, columnX(column + length + margin_), y);
}

} // namespace vardo
