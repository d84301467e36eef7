/*
 * Main multiple-document window of a Window model. It holds the menu bar, an optional toolbar, a
 * message bar and an area of ChildWindows, and keeps the menu bar showing the active child's menus
 * when it has its own, or the frame's otherwise. Menu and toolbar commands go through runCommand,
 * which queues them and then resyncs menus and toolbar. The model reaches the window through view_
 * from construction until the frame closes or is destroyed. children_ keeps the open children in
 * opening order, and closing, arranging and activateNext all walk it.
 */
#include "ui/frame_window.h"

#include "ui/child_window.h"
#include "ui/message_bar.h"
#include "ui/program_call.h"
#include "ui/qt_text.h"
#include "ui/resources.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <algorithm>

namespace vardo {

FrameWindow::FrameWindow(Window& model) : model_(&model) {
    setWindowTitle(toQt(model.caption));
    setWindowIcon(iconOf(model.icon));
    menuBar()->setNativeMenuBar(false);
    // Commands from menus and toolbar go through runCommand, so they run later from the event loop
    // rather than inside the click.
    auto run = [this](std::function<void()> command) { runCommand(std::move(command)); };
    menus_ = std::make_unique<WindowMenus>(model.menus, this, run,
                                           [this](const QString& p) { showPrompt(p); });
    if (!model.toolbar.empty()) {
        auto* bar = addToolBar(QString());
        toolbar_ = std::make_unique<WindowToolBar>(model.toolbar, bar, run);
    }
    area_ = new QMdiArea(this);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area_);
    bar_ = new MessageBar(this);
    setStatusBar(bar_);
    connect(area_, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* window) { activated(window); });
    fillMenuBar();
    // Set last, so the model finds the view only once the window is built.
    model.view = &view_;
}

FrameWindow::~FrameWindow() {
    // Disconnected first, so that deleting the children calls no activated() on a frame being
    // destroyed.
    area_->disconnect(this);
    // The children go first, while the frame they report to still exists.
    for (ChildWindow* child : std::vector<ChildWindow*>(children_)) delete child;
    // Cleared only if it still points at this frame's view.
    if (model_ && model_->view == &view_) model_->view = nullptr;
}

void FrameWindow::openChild(Window& model) {
    auto* child = new ChildWindow(model, *this);
    children_.push_back(child);
    area_->addSubWindow(child);
    // Each new window one step further down the cascade, never outside the
    // area on the left or the top (Qt's own placement can push a window that
    // does not fit out to the left, hiding its first columns).
    const int step = 24 * static_cast<int>((children_.size() - 1) % 8);
    const QRect space = area_->viewport()->rect();
    child->move(std::max(0, std::min(step, space.width() - child->width())),
                std::max(0, std::min(step, space.height() - child->height())));
    child->show();
    area_->setActiveSubWindow(child);
    // onFirstShow runs once the child is visible and active.
    if (model.onFirstShow) callProgram(model.onFirstShow);
    syncMenus(); // what it did when it appeared (its recent files)
}

void FrameWindow::activated(QMdiSubWindow* window) {
    auto* child = dynamic_cast<ChildWindow*>(window);
    // Nothing active means that another top-level window (a dialog) has the
    // focus: the bar keeps the menus of the child that had it.
    if (!child || !child->model()) return;
    // Menus are refilled only when the active child changes, while onFocus runs on every
    // activation.
    if (child != active_) {
        active_ = child;
        fillMenuBar();
    }
    if (child->model()->onFocus) callProgram(child->model()->onFocus);
}

void FrameWindow::fillMenuBar() {
    // A child without its own menus shows the frame's.
    if (active_ && active_->hasMenus())
        active_->menus().fill(menuBar());
    else
        menus_->fill(menuBar());
}

void FrameWindow::childClosed(ChildWindow* child) {
    std::erase(children_, child);
    if (active_ != child) return;
    active_ = nullptr;
    fillMenuBar();
    // Once Qt is done closing it, as a multiple-document frame does.
    QMetaObject::invokeMethod(this, [this] { activateNext(); }, Qt::QueuedConnection);
}

void FrameWindow::activateNext() {
    // Skipped when another child became active in the meantime or the frame has closed.
    if (active_ || closed_) return;
    const auto history = area_->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Starts from the end of the activation history, the most recently activated window first, and
    // skips hidden windows and those whose model is gone.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        auto* child = dynamic_cast<ChildWindow*>(*it);
        if (!child || !child->model() || !child->isVisible()) continue;
        // A window that Qt already has active gets no new activation signal, so activated() is
        // called directly to set active_ and the menus.
        if (area_->activeSubWindow() == child)
            activated(child);
        else
            area_->setActiveSubWindow(child);
        return;
    }
}

void FrameWindow::runCommand(std::function<void()> command) {
    // Queued, so the command runs after the current event; syncMenus then picks up whatever it
    // changed.
    QMetaObject::invokeMethod(
        this,
        [this, command = std::move(command)] {
            callProgram(command);
            syncMenus();
        },
        Qt::QueuedConnection);
}

void FrameWindow::showPrompt(const QString& prompt) {
    bar_->showPrompt(prompt);
}

void FrameWindow::syncMenus() {
    // Refilled when the frame's menus changed and are the ones shown, or when the active child's
    // changed. update() is still called on the frame and on every child that has a model.
    bool refill = menus_->update() && !(active_ && active_->hasMenus());
    for (ChildWindow* child : children_)
        if (child->model() && child->menus().update() && child == active_) refill = true;
    if (toolbar_) toolbar_->update();
    if (refill) fillMenuBar();
}

bool FrameWindow::closeChildren() {
    // QPointers are used because closing a child can delete it, and a null one is skipped.
    // Children close newest first, and the first one that refuses stops the loop and keeps the
    // frame open.
    std::vector<QPointer<ChildWindow>> open(children_.begin(), children_.end());
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (*it && (*it)->model() && !(*it)->close()) return false;
    return true;
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    // checked_ is consumed here. View::close sets it when the model asked for the close, so
    // canClose is not asked again; any other close asks it.
    bool checked = std::exchange(checked_, false);
    if (!closeChildren()) {
        event->ignore();
        return;
    }
    if (!checked && model_ && model_->canClose) {
        bool mayClose = false;
        callProgram([&] { mayClose = model_->canClose(); });
        if (!mayClose) {
            event->ignore();
            return;
        }
    }
    // closed_ stops a queued activateNext, and the model is detached before onClosed_ runs.
    closed_ = true;
    if (model_ && model_->view == &view_) model_->view = nullptr;
    model_ = nullptr;
    event->accept();
    if (onClosed_) onClosed_();
}

void FrameWindow::View::refresh() {
    frame_.syncMenus();
    for (ChildWindow* child : frame_.children_) child->refresh();
}

void FrameWindow::View::close() {
    frame_.checked_ = true;
    frame_.close();
}

void FrameWindow::arrange(Arrange how) {
    switch (how) {
    case Arrange::Cascade:
        cascade();
        break;
    case Arrange::TileVertical:
        tile(true);
        break;
    case Arrange::TileHorizontal:
        tile(false);
        break;
    case Arrange::MinimiseAll:
        for (ChildWindow* child : children_) child->showMinimized();
        break;
    case Arrange::ArrangeIcons:
        arrangeIcons();
        break;
    }
}

// Each window takes most of the area, one title bar further down and right
// than the one before; Qt's own cascade shrinks them to their smallest size.
void FrameWindow::cascade() {
    std::vector<ChildWindow*> open;
    for (ChildWindow* child : children_)
        if (!child->isMinimized()) open.push_back(child);
    if (open.empty()) return;
    const QRect space = area_->viewport()->rect();
    // The step is the title bar height, taken as the offset of the child's content inside its
    // frame, and is at least 1.
    const int step = std::max(1, open.front()->widget()->mapTo(open.front(), QPoint()).y());
    const int n = static_cast<int>(open.size());
    // The windows shrink by one step each, down to three quarters of the area;
    // beyond that the cascade starts again from the top.
    const int fit = std::max(0, std::min(space.width(), space.height()) / 4 / step);
    const int shift = std::min(n - 1, fit);
    const QSize size(space.width() - shift * step, space.height() - shift * step);
    for (int i = 0; i < n; ++i) {
        const int offset = (i % (fit + 1)) * step;
        open[i]->showNormal();
        open[i]->setGeometry(QRect(QPoint(offset, offset), size));
        // Raised in order, so the last window ends on top and is then made active.
        open[i]->raise();
    }
    area_->setActiveSubWindow(open.back());
}

void FrameWindow::tile(bool sideBySide) {
    std::vector<ChildWindow*> open;
    for (ChildWindow* child : children_)
        if (!child->isMinimized()) open.push_back(child);
    if (open.empty()) return;
    const QRect space = area_->viewport()->rect();
    const int n = static_cast<int>(open.size());
    for (int i = 0; i < n; ++i) {
        QRect place;
        if (sideBySide) {
            // Edges come from integer division, so the pieces fill the area with no gap. Example:
            // 1000 wide with 3 windows gives edges 0, 333, 666 and 1000.
            int left = space.width() * i / n, right = space.width() * (i + 1) / n;
            place = QRect(left, 0, right - left, space.height());
        } else {
            int top = space.height() * i / n, bottom = space.height() * (i + 1) / n;
            place = QRect(0, top, space.width(), bottom - top);
        }
        open[i]->showNormal();
        open[i]->setGeometry(place);
    }
}

void FrameWindow::arrangeIcons() {
    const QRect space = area_->viewport()->rect();
    int left = 0;
    for (ChildWindow* child : children_) {
        if (!child->isMinimized()) continue;
        // Minimised children go in one row along the bottom of the area, left to right in opening
        // order.
        child->move(left, space.height() - child->height());
        left += child->width();
    }
}

} // namespace vardo
