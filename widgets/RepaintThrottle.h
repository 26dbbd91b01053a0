#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Paints a window at most once a frame while data streams in. A scale can send hundreds of
// readings a second and every handler ends by letting waiting messages run, painting among
// them; no screen shows more than a frame's worth. A repaint that comes within a frame of the
// last one is held back, its dirty region kept, and done at the start of the next frame, so
// the screen is at most one frame behind. Only painting waits: clicks, keys and the handlers
// themselves run as they come.
class RepaintThrottle : public QObject {
    Q_OBJECT
public:
    explicit RepaintThrottle(QWidget *window, int frameMs = 16);

signals:
    // The window is about to paint: the last moment to move what is on screen.
    void aboutToPaint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintNow();

    QWidget *m_window;
    int m_frameMs;
    QElapsedTimer m_sincePaint;
    QTimer m_nextFrame;
    bool m_releasing = false;
};
