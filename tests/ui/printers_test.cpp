// Recorded pages printed on a printer whose printable area differs from the
// paper they were laid out on.

#include "render/picture_pages.h"
#include "support/work_folder.h"
#include "ui/printers.h"
#include "ui_helpers.h"

#include <QRectF>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>

namespace vardo {
namespace {

// The box of a word on the first page of a PDF, in points from the top left.
QRectF wordBox(const std::string& pdf, const std::string& word) {
    const std::string out = test::runCommand("pdftotext -bbox -f 1 -l 1 '" + pdf + "' - 2>/dev/null");
    const std::regex box("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" + word + "<");
    std::smatch m;
    if (!std::regex_search(out, m, box)) return {};
    return QRectF(QPointF(std::stod(m[1]), std::stod(m[2])), QPointF(std::stod(m[3]), std::stod(m[4])));
}

TEST(PrintRecordedPages, EachPageFillsThePrintersPrintableArea) {
    test::WorkFolder folder;
    // Laid out on A4 printed to its edges: a word in the top left corner and
    // one in the bottom right corner of the printable area.
    PicturePages recording(a4Paper());
    const PageMetrics area = recording.metrics();
    const double lineHeight = area.height / 66;
    recording.startPage();
    recording.text(0, 0, "ALTO", PrintFont::Normal, TextAlign::Left);
    recording.text(area.width, area.height - lineHeight, "BASSO", PrintFont::Normal, TextAlign::Right);
    recording.endPage();

    // Printed on A4 with margins of 20 mm across and 30 mm down.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder / "stampa.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(20, 30, 20, 30), QPageLayout::Millimeter);
    int pagesStarted = 0;
    ASSERT_TRUE(printRecordedPages(recording, printer, {0, 0}, [&] { ++pagesStarted; }));
    EXPECT_EQ(pagesStarted, 2);

    constexpr double pointsPerMm = 72 / 25.4;
    const QRectF top = wordBox(folder / "stampa.pdf", "ALTO");
    const QRectF bottom = wordBox(folder / "stampa.pdf", "BASSO");
    ASSERT_FALSE(top.isNull());
    ASSERT_FALSE(bottom.isNull());
    // Within a point or two: the words' boxes hold their glyphs' side bearings.
    EXPECT_NEAR(top.left(), 20 * pointsPerMm, 2);
    EXPECT_NEAR(top.top(), 30 * pointsPerMm, 2);
    EXPECT_NEAR(bottom.right(), (210 - 20) * pointsPerMm, 2);
    EXPECT_NEAR(bottom.bottom(), (297 - 30) * pointsPerMm, 4);
}

} // namespace
} // namespace vardo
