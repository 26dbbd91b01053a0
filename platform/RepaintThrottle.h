#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Limits how often a window repaints while data streams in. A scale can send hundreds of
// readings a second; painting each one costs far more than handling it and no one can read
// them that fast. A change that comes within the interval after the last repaint is drawn
// with the next one, at most one interval later.
class RepaintThrottle : public QObject {
    Q_OBJECT
public:
    explicit RepaintThrottle(QWidget *window, int intervalMs = 20);

    // Call before changing what the window shows.
    void changing();

private:
    void resume();

    QWidget *m_window;
    int m_intervalMs;
    QElapsedTimer m_sinceRepaint;
    QTimer m_resume;
};
