#pragma once
// The print preview: a maximised window on dark grey showing one recorded page
// of a job on white, with the toolbar that pages through it, zooms, prints,
// saves or mails it, and closes it. The other windows are hidden while it shows.

#include <QAbstractScrollArea>
#include <QWidget>

class QLabel;
class QToolBar;

namespace vardo {

class PicturePages;
class TPrinter;

class PreviewPage : public QAbstractScrollArea {
public:
    explicit PreviewPage(const PicturePages& pages, QWidget* parent);

    int page() const { return page_; }     // from 0
    bool zoomed() const { return zoomed_; }
    void goPage(int page);
    // Zooms in (the page point under `at`, in view coordinates, to the middle) or out.
    void toggleZoom(QPoint at);
    // The page's own pixels visible at the top left of the view, when zoomed.
    QPointF scrolledTo() const;
    std::function<void()> onPageChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Screen pixels per paper pixel.
    double scale() const;
    QSizeF paperSize() const; // in the recording's pixels
    QRectF paperRect() const; // on the view
    void updateBars();
    void scrollBy(double pagePixelsX, double pagePixelsY);

    const PicturePages& pages_;
    int page_ = 0;
    bool zoomed_ = false;
    bool updating_ = false;
};

class PreviewWindow : public QWidget {
public:
    PreviewWindow(TPrinter& job, const QString& mainTitle);
    // Shows the window until the person closes it.
    void run();
    PreviewPage& view() { return *view_; }
    QString counterText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCounter();

    TPrinter& job_;
    PreviewPage* view_ = nullptr;
    QLabel* counter_ = nullptr;
    std::function<void()> closed_;
};

} // namespace vardo
