/*
 * Records each page as a QPicture drawn with a QPainter, keeps the finished pages in order and
 * replays them onto another painter or a PDF file. Fonts are made once per PrintFont at the
 * paper's vertical resolution and kept with their metrics; picture files are loaded once per path.
 * startPage finishes a page left open, and drawing calls do nothing while no page is open.
 * writePdf renders into a side file and moves it over the target only when every page was drawn.
 */
#include "render/picture_pages.h"

#include <QFontDatabase>
#include <QPageSize>
#include <QPdfWriter>

#include "platform/cp1252.h"
#include "platform/os.h"

namespace vardo {

namespace {

QString toQString(std::string_view cp1252) {
    // Page texts are Windows-1252, while QString::fromStdString reads UTF-8.
    return QString::fromStdString(cp1252ToUtf8(cp1252));
}

// Pages are laid out in Arial; the metric-compatible family stands in for it
// where it is not installed.
void substituteArial() {
    // A function-local static runs its initializer once per process; the substitution applies to
    // every later Arial font of Qt.
    static const bool done = [] {
        if (!QFontDatabase::hasFamily("Arial")) QFont::insertSubstitution("Arial", "Liberation Sans");
        return true;
    }();
    (void)done;
}

} // namespace

PaperLayout a4Paper() {
    // A4 at 600 dots per inch: about 4961 by 7016 pixels, with no offsets.
    constexpr double dotsPerMm = 600 / 25.4;
    return {{210 * dotsPerMm, 297 * dotsPerMm, 210, 297, 0, 0}, 210, 297};
}

PicturePages::PicturePages(const PaperLayout& paper) : paper_(paper) {
    substituteArial();
}

PicturePages::~PicturePages() {
    if (painter_.isActive()) painter_.end();
}

PicturePages::Face& PicturePages::face(PrintFont font) {
    auto found = faces_.find(font);
    if (found != faces_.end()) return found->second;
    const PageMetrics& m = paper_.printable;
    // Without a millimetre height, 96 dots per inch is assumed.
    const double dotsPerInch = m.heightMm > 0 ? m.height / m.heightMm * 25.4 : 96;
    QFont f("Arial");
    // Example: at 600 dpi a 10-point font is qRound(83.3) = 83 pixels; never below 1.
    f.setPixelSize(std::max(1, qRound(pointSize(font) * dotsPerInch / 72)));
    f.setBold(font == PrintFont::Bold || font == PrintFont::Large || font == PrintFont::Note);
    f.setUnderline(font == PrintFont::Note);
    Face& added = faces_[font];
    added.font = f;
    added.metrics = std::make_unique<QFontMetricsF>(f);
    // Callers give the top of the text, so the ascent is kept to turn it into the baseline.
    added.ascent = added.metrics->ascent();
    return added;
}

void PicturePages::startPage() {
    // A page still open is finished and kept, not discarded.
    if (painter_.isActive()) endPage();
    page_ = std::make_unique<QPicture>();
    painter_.begin(page_.get());
    painter_.setPen(QPen(Qt::black, 1));
    painter_.setBackgroundMode(Qt::TransparentMode);
}

void PicturePages::endPage() {
    if (!painter_.isActive()) return;
    painter_.end();
    pages_.push_back(std::move(*page_));
    page_.reset();
}

void PicturePages::drawText(double x, double y, const QString& text, PrintFont font, TextAlign align) {
    Face& f = face(font);
    if (align != TextAlign::Left) {
        const double width = f.metrics->horizontalAdvance(text);
        // The advance width shifts x so it names the right edge or the middle.
        x -= align == TextAlign::Right ? width : width / 2;
    }
    painter_.setFont(f.font);
    painter_.drawText(QPointF(x, y + f.ascent), text);
}

void PicturePages::text(double x, double y, std::string_view text, PrintFont font, TextAlign align) {
    if (painter_.isActive()) drawText(x, y, toQString(text), font, align);
}

void PicturePages::clippedText(double x, double y, const PageRect& box, std::string_view text,
                               PrintFont font) {
    if (!painter_.isActive()) return;
    // Saving and restoring keeps the clip from reaching later drawing.
    painter_.save();
    painter_.setClipRect(QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)));
    drawText(x, y, toQString(text), font, TextAlign::Left);
    painter_.restore();
}

void PicturePages::line(double x1, double y1, double x2, double y2) {
    if (painter_.isActive()) painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PicturePages::bitmap(const std::string& file, const PageRect& box) {
    if (!painter_.isActive()) return;
    auto found = pictures_.find(file);
    // A failed load is kept as a null image, so the file is not read again and the box stays
    // blank.
    if (found == pictures_.end()) found = pictures_.emplace(file, QImage(toQString(file))).first;
    if (found->second.isNull()) return;
    painter_.drawImage(QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)), found->second);
}

double PicturePages::textWidth(std::string_view text, PrintFont font) {
    return face(font).metrics->horizontalAdvance(toQString(text));
}

void PicturePages::drawPage(QPainter& painter, int index, const QRectF& target) const {
    const QPicture& page = pages_.at(static_cast<size_t>(index));
    const PageMetrics& m = paper_.printable;
    painter.save();
    painter.translate(target.topLeft());
    // drawPicture itself scales from the picture's resolution to the device's;
    // the recorded coordinates are printer pixels, so that is undone first.
    const QPaintDevice* device = painter.device();
    // Example: a target as wide as the printable area gives a factor of 1 times the resolution
    // ratio that drawPicture applies.
    painter.scale(target.width() / m.width * page.logicalDpiX() / device->logicalDpiX(),
                  target.height() / m.height * page.logicalDpiY() / device->logicalDpiY());
    painter.drawPicture(0, 0, page);
    painter.restore();
}

bool PicturePages::writePdf(const std::string& path, const std::string& title) const {
    if (pages_.empty()) return false;
    // Written beside the target first, so a failed write never leaves a half file under the chosen
    // name.
    const std::string partial = path + ".part";
    const PageMetrics& m = paper_.printable;
    // Without a millimetre width, 600 dots per inch is assumed.
    const double dotsPerMm = m.widthMm > 0 ? m.width / m.widthMm : 600 / 25.4;
    bool drawn = false;
    {
        QPdfWriter pdf(toQString(partial));
        pdf.setTitle(toQString(title));
        pdf.setCreator("VARDO!");
        // The resolution is a whole number, so the scale below makes up for the rounding.
        pdf.setResolution(qRound(dotsPerMm * 25.4));
        pdf.setPageSize(QPageSize(QSizeF(paper_.paperWidthMm, paper_.paperHeightMm),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (painter.begin(&pdf)) {
            // The PDF's pixels are the printer's, give or take the rounding of its resolution.
            const double scale = pdf.resolution() / (dotsPerMm * 25.4);
            for (int i = 0; i < pageCount(); ++i) {
                // The writer starts on its first page; each later page needs a new one.
                if (i > 0) pdf.newPage();
                drawPage(painter, i,
                         QRectF(m.offsetX * scale, m.offsetY * scale, m.width * scale, m.height * scale));
            }
            // Counts as drawn only when the painter began and also ended without failure.
            drawn = painter.end();
        }
    }
    if (!drawn || os::replaceFile(partial, path) != os::Ok) {
        // The file of that name is untouched; a partial one left over is replaced by the next save.
        static_cast<void>(os::removeFile(partial));
        return false;
    }
    return true;
}

} // namespace vardo
