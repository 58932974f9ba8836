#pragma once

// What a person waits on after a click or a key: the time from the input
// until the event loop has painted a view with what the input changed.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <functional>

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* watched) : watched_(watched) { watched->installEventFilter(this); }
    ~PaintWatch() override { watched_->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget* watched_;
};

// Runs the event loop in passes: the time is taken at the end of the last
// pass in which `viewport` painted, once three passes in a row painted
// nothing (a layout done on a timer paints again in a later pass).
inline double msUntilPainted(QWidget* viewport, const std::function<void()>& input) {
    PaintWatch watch(viewport);
    QElapsedTimer t;
    t.start();
    input();
    double painted = -1;
    for (int idle = 0; painted < 0 || idle < 3;) {
        watch.paints = 0;
        QCoreApplication::processEvents();
        if (watch.paints > 0) {
            painted = t.nsecsElapsed() / 1e6;
            idle = 0;
        } else {
            ++idle;
        }
        if (painted < 0 && t.elapsed() > 10000)
            qFatal("the view was not painted within 10 s of the input");
    }
    return painted;
}

// The event loop run until three passes in a row painted nothing in `viewport`.
inline void settle(QWidget* viewport) {
    msUntilPainted(viewport, [viewport] { viewport->update(); });
}
