#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <deque>
#include <optional>

// The last bytes received and where readings ended among them, in bounded memory whatever the
// line sends: what a technician reads byte by byte to see a scale's frames.
class ByteHistory {
public:
    explicit ByteHistory(qsizetype capacity = 4096) : m_capacity(capacity) {}

    void received(const QByteArray &bytes);
    // A reading ended after the last byte received.
    void readingEnded();
    void clear();

    qint64 total() const { return m_first + m_kept.size(); }
    // The kept bytes, the first of them at stream offset firstOffset().
    const QByteArray &kept() const { return m_kept; }
    qint64 firstOffset() const { return m_first; }
    // Stream offsets just after the last byte of each reading, among the kept bytes.
    const std::deque<qint64> &readingEnds() const { return m_ends; }
    // None before the first byte.
    std::optional<qint64> millisecondsSinceLastByte() const;

private:
    qsizetype m_capacity;
    QByteArray m_kept;
    qint64 m_first = 0;
    std::deque<qint64> m_ends;
    QElapsedTimer m_sinceLast;
};

// The bytes as a technician reads them, 16 a row: offset, hex, and text with control bytes
// named ("<CR>", "<STX>"). A reading's end is a "|" after its last byte in both columns.
// `last` bytes at most, from the end.
QString byteDump(const ByteHistory &history, qsizetype last = 4096);
