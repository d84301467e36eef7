#pragma once
// Recorded pages drawn with Qt: each page a QPicture in the device pixels of
// the printer it was laid out for, replayed scaled onto a screen, a printer or
// a PDF file. Needs a QGuiApplication (an offscreen one will do).

#include <map>
#include <memory>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include "print/page_recorder.h"

namespace vardo {

// The paper a job is laid out on and the printable area on it.
struct PaperLayout {
    PageMetrics printable;
    double paperWidthMm = 0, paperHeightMm = 0;
};

// A4 printed to its edges at 600 dots per inch: the layout of jobs that have no
// printer to ask.
PaperLayout a4Paper();

class PicturePages : public PageRecorder {
public:
    explicit PicturePages(const PaperLayout& paper);
    ~PicturePages() override;

    void startPage() override;
    void endPage() override;
    PageMetrics metrics() const override { return paper_.printable; }
    void text(double x, double y, std::string_view text, PrintFont font, TextAlign align) override;
    void clippedText(double x, double y, const PageRect& box, std::string_view text,
                     PrintFont font) override;
    void line(double x1, double y1, double x2, double y2) override;
    void bitmap(const std::string& file, const PageRect& box) override;
    double textWidth(std::string_view text, PrintFont font) override;

    int pageCount() const override { return static_cast<int>(pages_.size()); }
    bool writePdf(const std::string& path, const std::string& title) const override;

    const PaperLayout& paper() const { return paper_; }
    // Draws recorded page `index` (from 0) so that its printable area fills `target`.
    void drawPage(QPainter& painter, int index, const QRectF& target) const;

private:
    struct Face {
        QFont font;
        double ascent = 0;
        std::unique_ptr<QFontMetricsF> metrics;
    };
    Face& face(PrintFont font);
    void drawText(double x, double y, const QString& text, PrintFont font, TextAlign align);

    PaperLayout paper_;
    std::vector<QPicture> pages_;
    std::unique_ptr<QPicture> page_; // being recorded
    QPainter painter_;
    std::map<PrintFont, Face> faces_;
    std::map<std::string, QImage> pictures_;
};

} // namespace vardo
