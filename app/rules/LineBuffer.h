#pragma once

#include <QString>

// The text received since the last complete reading. A chunk completes the reading when it
// is a lone carriage return, or when the buffer already held "kg" before it came. Whether
// "kg" was seen is kept as the buffer grows, so a buffer that grows for hours is never
// searched again from its start.
class LineBuffer {
public:
    bool isCompletedBy(const QString &chunk) const;
    void append(const QString &chunk);
    const QString &text() const { return m_text; }
    void clear();

private:
    QString m_text;
    bool m_holdsKg = false;
};
