#include "LineStore.h"

#include <algorithm>
#include <cstring>

namespace {

// Large enough that allocations are rare, small enough that the last, partly filled block
// wastes little.
constexpr quint32 kBlockCharacters = 128 * 1024;

} // namespace

LineStore::LineStore()
{
    append(QStringView());
}

QStringView LineStore::line(qsizetype index) const
{
    const Line &l = m_lines[size_t(index)];
    if (l.length == 0)
        return QStringView();
    return QStringView(m_blocks[l.block].data.get() + l.offset, qsizetype(l.length));
}

QString LineStore::joined(QStringView separator) const
{
    qsizetype size = 0;
    for (const Line &l : m_lines)
        size += qsizetype(l.length) + separator.size();
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < count(); ++i) {
        if (i > 0)
            out += separator;
        out += line(i);
    }
    return out;
}

void LineStore::forEachPiece(QStringView separator,
                             const std::function<void(QStringView)> &sink) const
{
    for (qsizetype i = 0; i < count(); ++i) {
        if (i > 0)
            sink(separator);
        sink(line(i));
    }
}

LineStore::Line LineStore::store(QStringView text, QStringView suffix)
{
    const auto length = quint32(text.size() + suffix.size());
    if (length == 0)
        return {0, 0, 0};
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < length) {
        const quint32 capacity = std::max(kBlockCharacters, length);
        // Not zeroed: every character is written before it is read, and a reading of
        // megabytes would pay for touching its memory twice.
        m_blocks.push_back({std::unique_ptr<char16_t[]>(new char16_t[capacity]), 0, capacity});
    }
    Block &block = m_blocks.back();
    // An empty view may have no characters at all to point to.
    if (!text.isEmpty())
        std::memcpy(block.data.get() + block.used, text.utf16(), text.size() * sizeof(char16_t));
    if (!suffix.isEmpty())
        std::memcpy(block.data.get() + block.used + text.size(), suffix.utf16(),
                    suffix.size() * sizeof(char16_t));
    const Line stored{quint32(m_blocks.size() - 1), block.used, length};
    block.used += length;
    return stored;
}

void LineStore::append(QStringView text)
{
    m_lines.push_back(store(text));
}

void LineStore::insert(qsizetype index, QStringView text)
{
    m_lines.insert(m_lines.begin() + index, store(text));
}

void LineStore::replace(qsizetype index, QStringView text)
{
    m_lines[size_t(index)] = store(text);
}

void LineStore::replace(qsizetype index, QStringView text, QStringView suffix)
{
    m_lines[size_t(index)] = store(text, suffix);
}

void LineStore::remove(qsizetype index)
{
    m_lines.erase(m_lines.begin() + index);
}
