#include "RepaintThrottle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

RepaintThrottle::RepaintThrottle(QWidget *window, int frameMs)
    : QObject(window), m_window(window), m_frameMs(frameMs)
{
    m_nextFrame.setSingleShot(true);
    m_nextFrame.setTimerType(Qt::PreciseTimer);
    connect(&m_nextFrame, &QTimer::timeout, this, &RepaintThrottle::paintNow);
    window->installEventFilter(this);
}

// The toolkit asks for a repaint with one UpdateRequest and sends no other until that one is
// handled; the regions to paint pile up meanwhile. Holding it back therefore loses nothing.
bool RepaintThrottle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    if (m_releasing) {
        emit aboutToPaint();
        return false;
    }
    if (m_nextFrame.isActive())
        return true;
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < m_frameMs) {
        m_nextFrame.start(int(m_frameMs - m_sincePaint.elapsed()));
        return true;
    }
    m_sincePaint.restart();
    emit aboutToPaint();
    return false;
}

void RepaintThrottle::paintNow()
{
    m_sincePaint.restart();
    m_releasing = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_releasing = false;
}
