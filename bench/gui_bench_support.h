#pragma once
// What the on-screen benchmarks share: seeing a grid paint its rows, and
// letting the event loop run until something has happened.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <functional>

#include "ui/grid_view.h"

namespace vardo::bench {

// Sees the first paint of any grid's rows, while it lives.
class GridPaintWatch : public QObject {
public:
    GridPaintWatch() { qApp->installEventFilter(this); }
    ~GridPaintWatch() override { qApp->removeEventFilter(this); }
    GridView* painted = nullptr; // the grid that painted, once one has

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* grid = dynamic_cast<GridView*>(watched->parent()))
                if (grid->viewport() == watched) painted = grid;
        return false;
    }
};

// Processes events until the condition holds; false after ten seconds.
inline bool processUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace vardo::bench
