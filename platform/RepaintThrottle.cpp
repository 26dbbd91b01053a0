/*
 * changing() turns the window's painting off when a change comes too soon after the last repaint,
 * and a single-shot timer turns it back on when the interval ends.
 */
#include "RepaintThrottle.h"

#include <QWidget>

RepaintThrottle::RepaintThrottle(QWidget *window, int intervalMs)
    : QObject(window), m_window(window), m_intervalMs(intervalMs)
{
    m_resume.setSingleShot(true);
    connect(&m_resume, &QTimer::timeout, this, &RepaintThrottle::resume);
}

void RepaintThrottle::changing()
{
    if (m_resume.isActive())
        return;
    // Before any repaint has been timed, elapsed counts as a full interval, so the very first
    // change paints at once.
    const qint64 elapsed = m_sinceRepaint.isValid() ? m_sinceRepaint.elapsed() : m_intervalMs;
    if (elapsed >= m_intervalMs) {
        m_sinceRepaint.restart();
        return;
    }
    m_window->setUpdatesEnabled(false);
    m_resume.start(int(m_intervalMs - elapsed));
}

void RepaintThrottle::resume()
{
    m_window->setUpdatesEnabled(true);
    m_sinceRepaint.restart();
}
