/*
 * Collects received text for one reading and reports it complete on a chunk that is just a CR, or
 * once "kg" has been seen, even when it is split across two chunks.
 */
#include "LineBuffer.h"

bool LineBuffer::isCompletedBy(const QByteArray &receivedBytes) const
{
    return receivedBytes == "\r" || m_holdsKg;
}

void LineBuffer::append(const QString &chunk)
{
    if (!m_holdsKg) {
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
