#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text received since the last complete reading. A chunk completes the reading when it
// is a lone carriage return, or when the buffer already held "kg" before it came. The lone
// carriage return is judged on the bytes as received: decoded, a chunk "\r" that follows an
// incomplete multi-byte character would carry that broken character with it. Whether
// "kg" was seen is kept as the buffer grows, so a buffer that grows for hours is never
// searched again from its start.
class LineBuffer {
public:
    bool isCompletedBy(const QByteArray &receivedBytes) const;
    // Adds a chunk; when it completes the reading, hands the reading over and starts afresh.
    std::optional<QString> take(const QByteArray &receivedBytes, const QString &decoded);
    void append(const QString &chunk);
    const QString &text() const { return m_text; }
    void clear();

private:
    QString m_text;
    bool m_holdsKg = false;
};
