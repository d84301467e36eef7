#pragma once
// A page that records what is drawn on it, for checking layouts without a
// painter. Its printable area is 800 x 660 pixels on 200 x 264 mm, so a grid
// column is 10 pixels wide and a grid row 10 pixels tall; every character is 5
// pixels wide.

#include <string>
#include <vector>

#include "print/page_recorder.h"

namespace vardo::test {

struct DrawOp {
    enum Kind { Text, Clipped, Line, Bitmap, StartPage, EndPage } kind;
    double x = 0, y = 0, x2 = 0, y2 = 0;
    std::string text; // the text, or the picture file
    PrintFont font = PrintFont::Normal;
    TextAlign align = TextAlign::Left;
    PageRect box;
};

class RecordingPage : public PageRecorder {
public:
    static constexpr double kCharWidth = 5;

    void startPage() override { ops.push_back({DrawOp::StartPage}); }
    void endPage() override { ops.push_back({DrawOp::EndPage}); }
    PageMetrics metrics() const override { return metricsValue; }
    void text(double x, double y, std::string_view text, PrintFont font, TextAlign align) override {
        ops.push_back({DrawOp::Text, x, y, 0, 0, std::string(text), font, align});
    }
    void clippedText(double x, double y, const PageRect& box, std::string_view text,
                     PrintFont font) override {
        ops.push_back({DrawOp::Clipped, x, y, 0, 0, std::string(text), font, TextAlign::Left, box});
    }
    void line(double x1, double y1, double x2, double y2) override {
        ops.push_back({DrawOp::Line, x1, y1, x2, y2});
    }
    void bitmap(const std::string& file, const PageRect& box) override {
        ops.push_back({DrawOp::Bitmap, 0, 0, 0, 0, file, PrintFont::Normal, TextAlign::Left, box});
    }
    double textWidth(std::string_view text, PrintFont) override { return kCharWidth * text.size(); }
    int pageCount() const override {
        int pages = 0;
        for (const DrawOp& op : ops) pages += op.kind == DrawOp::EndPage;
        return pages;
    }
    bool writePdf(const std::string&, const std::string&) const override { return false; }

    PageMetrics metricsValue{800, 660, 200, 264, 40, 50};
    std::vector<DrawOp> ops;
};

} // namespace vardo::test
