#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class SpillFile;

// The lines of a text box, kept in parts: runs of lines whose text sits in one string. The
// part being filled and the few last looked at are held as text; the others are packed
// (compressed) and, past a limit, kept in a file of the program's own, so a shift of readings
// costs a fraction of its text and nothing per line.
class LineStore {
public:
    struct Limits {
        // A part is closed once its text reaches this many characters.
        qsizetype partCharacters = 32 * 1024;
        // Parts held as text besides the one being filled.
        int heldParts = 8;
        // Packed text kept in memory before parts go to the file.
        qsizetype packedInMemory = 16 * 1024 * 1024;
    };
    struct Usage {
        qint64 heldCharacters = 0;
        qint64 packedBytes = 0;
        qint64 spilledBytes = 0;
    };

    LineStore();
    explicit LineStore(Limits limits);
    ~LineStore();
    LineStore(const LineStore &) = delete;
    LineStore &operator=(const LineStore &) = delete;

    qsizetype count() const { return m_count; }
    // Valid until the store changes or lines of more than a few other parts are looked at.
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

    // Changes whenever a line that was there changes or moves; lines added at the end, or an
    // empty last line filled, leave it.
    quint64 revision() const { return m_revision; }

    // Counting over many lines without a figure kept per line is done a part at a time.
    qsizetype partCount() const { return qsizetype(m_parts.size()); }
    qsizetype partOf(qsizetype line) const;
    qsizetype firstLineOf(qsizetype part) const;
    // The first part whose lines changed since the last call; partCount() when none did.
    qsizetype takeFirstChangedPart();

    Usage usage() const;

private:
    struct Text {
        QString characters;
        std::vector<quint32> ends; // where each line ends in `characters`
        QStringView line(qsizetype i) const;
    };
    struct Part {
        qsizetype lines = 0;
        std::shared_ptr<Text> held; // the text, while held
        bool heldChanged = false;   // held text not yet packed as it now stands
        QByteArray packed;
        qint64 spilledAt = -1;
        qsizetype spilledSize = 0;
    };

    // The part holding the line, and the line's place in it.
    qsizetype locate(qsizetype line, qsizetype &local) const;
    std::shared_ptr<const Text> textOf(const Part &part) const;
    Text &hold(Part &part) const;
    Text &changeable(Part &part);
    void release(Part &part) const;
    void linesMoved(qsizetype fromPart);
    void changed(qsizetype part) { m_changedPart = std::min(m_changedPart, part); }
    void splitIfLarge(qsizetype partIndex);
    static void setLine(Text &text, qsizetype i, QStringView line, QStringView suffix);
    static void insertLine(Text &text, qsizetype i, QStringView line);
    static void removeLine(Text &text, qsizetype i);

    Limits m_limits;
    std::vector<std::unique_ptr<Part>> m_parts;
    qsizetype m_count = 0;
    quint64 m_revision = 0;
    qsizetype m_changedPart = 0;
    // First lines of the parts, right as far as m_firstsValid parts.
    mutable std::vector<qsizetype> m_firsts;
    mutable qsizetype m_firstsValid = 0;
    // Held parts besides the last, the most recently looked at last.
    mutable std::vector<Part *> m_heldOrder;
    mutable qint64 m_packedInMemory = 0;
    mutable qint64 m_spilled = 0;
    mutable std::unique_ptr<SpillFile> m_spill;
    mutable bool m_spillFailed = false;
};
