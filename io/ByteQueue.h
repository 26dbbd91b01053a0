#pragma once

#include <QByteArray>

#include <deque>

// Bytes waiting in the order they came, kept in the pieces they came in: the queue takes what
// its bytes take, however long it once was (one growing array keeps the room of its longest).
class ByteQueue {
public:
    qsizetype size() const { return m_size; }
    void append(QByteArray bytes);
    // Up to `most` bytes from the front.
    QByteArray take(qsizetype most);
    void clear();

private:
    std::deque<QByteArray> m_pieces;
    qsizetype m_front = 0; // of the first piece, bytes already taken
    qsizetype m_size = 0;
};
