#pragma once

#include <QString>
#include <QStringView>

#include <functional>

#include <memory>
#include <vector>

// The lines of a text box, packed: each line's characters sit in large shared blocks and the
// line itself costs twelve bytes of bookkeeping, so a shift of readings costs what its text
// costs. A line that is edited is written anew at the end; its old place is not reused.
class LineStore {
public:
    LineStore();

    qsizetype count() const { return qsizetype(m_lines.size()); }
    QStringView line(qsizetype index) const;
    // All lines, each but the last followed by `separator`.
    QString joined(QStringView separator) const;
    // The same text as joined(), handed over a line and a separator at a time.
    void forEachPiece(QStringView separator, const std::function<void(QStringView)> &sink) const;

    void append(QStringView text);
    void insert(qsizetype index, QStringView text);
    void replace(qsizetype index, QStringView text);
    // The line becomes text followed by suffix, copied once.
    void replace(qsizetype index, QStringView text, QStringView suffix);
    void remove(qsizetype index);

private:
    struct Line {
        quint32 block;
        quint32 offset;
        quint32 length;
    };
    struct Block {
        std::unique_ptr<char16_t[]> data;
        quint32 used;
        quint32 capacity;
    };

    Line store(QStringView text, QStringView suffix = {});

    std::vector<Line> m_lines;
    std::vector<Block> m_blocks;
};
