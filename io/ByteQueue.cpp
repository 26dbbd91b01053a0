#include "ByteQueue.h"

#include <algorithm>
#include <utility>

void ByteQueue::append(QByteArray bytes)
{
    if (bytes.isEmpty())
        return;
    // A piece read in steps may have grown room it no longer needs; here it may wait long.
    if (bytes.capacity() > bytes.size() + bytes.size() / 8)
        bytes.squeeze();
    m_size += bytes.size();
    m_pieces.push_back(std::move(bytes));
}

QByteArray ByteQueue::take(qsizetype most)
{
    most = std::min(most, m_size);
    if (most <= 0)
        return {};
    // The usual case: the first piece whole, handed over as it is.
    if (m_front == 0 && m_pieces.front().size() <= most &&
        (m_pieces.front().size() == most || m_pieces.size() == 1)) {
        QByteArray bytes = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_size -= bytes.size();
        return bytes;
    }
    QByteArray bytes;
    bytes.reserve(most);
    while (bytes.size() < most) {
        const QByteArray &first = m_pieces.front();
        const qsizetype count = std::min(most - bytes.size(), first.size() - m_front);
        bytes.append(first.constData() + m_front, count);
        m_front += count;
        if (m_front == first.size()) {
            m_pieces.pop_front();
            m_front = 0;
        }
    }
    m_size -= most;
    return bytes;
}

void ByteQueue::clear()
{
    m_pieces.clear();
    m_front = 0;
    m_size = 0;
}
