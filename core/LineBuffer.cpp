/*
 * Collects decoded chunks into one reading and hands it over when a chunk completes it.
 */
#include "LineBuffer.h"

bool LineBuffer::isCompletedBy(const QByteArray &receivedBytes) const
{
    return receivedBytes == "\r" || m_holdsKg;
}

void LineBuffer::append(const QString &chunk)
{
    if (!m_holdsKg) {
        // The second test catches a "kg" split across chunks, such as "12k" followed by "g".
        m_holdsKg = chunk.contains(QStringLiteral("kg")) ||
                    (m_text.endsWith(u'k') && chunk.startsWith(u'g'));
    }
    m_text += chunk;
}

void LineBuffer::clear()
{
    m_text.clear();
    m_holdsKg = false;
}

std::optional<QString> LineBuffer::take(const QByteArray &receivedBytes, const QString &decoded)
{
    // Completion is checked before appending, so the chunk that brings "kg" does not complete the
    // reading; the next chunk does, and it is included.
    const bool completes = isCompletedBy(receivedBytes);
    append(decoded);
    if (!completes)
        return std::nullopt;
    QString reading = std::move(m_text);
    clear();
    return reading;
}
