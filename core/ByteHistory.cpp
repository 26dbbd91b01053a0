#include "ByteHistory.h"

#include "ShownText.h"

#include <algorithm>

void ByteHistory::received(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_sinceLast.start();
    m_kept.append(bytes);
    // Cut in steps, not at every chunk: moving the kept bytes stays linear in what came.
    if (m_kept.size() >= 2 * m_capacity) {
        const qsizetype drop = m_kept.size() - m_capacity;
        m_kept.remove(0, drop);
        m_first += drop;
        while (!m_ends.empty() && m_ends.front() <= m_first)
            m_ends.pop_front();
    }
}

void ByteHistory::readingEnded()
{
    if (m_ends.empty() || m_ends.back() != total())
        m_ends.push_back(total());
}

void ByteHistory::clear()
{
    *this = ByteHistory(m_capacity);
}

std::optional<qint64> ByteHistory::millisecondsSinceLastByte() const
{
    if (!m_sinceLast.isValid())
        return std::nullopt;
    return m_sinceLast.elapsed();
}

QString byteDump(const ByteHistory &history, qsizetype last)
{
    constexpr int kPerRow = 16;
    const QByteArray &kept = history.kept();
    const qint64 total = history.total();
    qint64 start = std::max(history.firstOffset(), total - qint64(last));
    start -= start % kPerRow; // rows begin at a multiple of 16, as in any hex view
    start = std::max(start, history.firstOffset());
    const std::deque<qint64> &ends = history.readingEnds();
    auto end = std::lower_bound(ends.begin(), ends.end(), start + 1);
    QString out;
    for (qint64 row = start; row < total; row = row - row % kPerRow + kPerRow) {
        const qint64 rowEnd = std::min(total, row - row % kPerRow + kPerRow);
        QString hex;
        QString text;
        // A row that starts mid-way is padded so its columns stand where the others' do.
        hex.fill(u' ', int(row % kPerRow) * 3);
        for (qint64 at = row; at < rowEnd; ++at) {
            const auto byte = static_cast<unsigned char>(kept[at - history.firstOffset()]);
            hex += QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0')).toUpper();
            const QString name = controlName(byte);
            if (!name.isEmpty())
                text += u'<' + name + u'>';
            else if (byte >= 0x80)
                text += u'\u00B7'; // outside ASCII: the code page decides, not this view
            else
                text += QChar(byte);
            const bool readingEnds = end != ends.end() && *end == at + 1;
            if (readingEnds) {
                ++end;
                hex += u'|';
                text += u'|';
            } else {
                hex += u' ';
            }
        }
        out += QStringLiteral("%1  %2 %3\n")
                   .arg(row - row % kPerRow, 8, 16, QChar(u'0'))
                   .arg(hex, -kPerRow * 3)
                   .arg(text);
    }
    return out;
}
