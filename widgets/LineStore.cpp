/*
 * Keeps lines in parts, each one string plus where each line ends, and a table of part first lines
 * that is extended lazily from the first part whose count changed. The last part is being filled
 * and stays held. Other parts are held when read and queued by last use; those pushed out are
 * packed and, past the memory limit, appended to a spill file. Every edit goes through
 * changeable() before touching text, and a part grown past twice its size is split.
 */
#include "LineStore.h"

#include "SpillFile.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Readings are much alike: the fastest level already packs them some tenfold, and a flood
// must be packed as fast as it comes.
constexpr int kPackLevel = 1;

} // namespace

QStringView LineStore::Text::line(qsizetype i) const
{
    const qsizetype start = i == 0 ? 0 : qsizetype(ends[size_t(i - 1)]);
    return QStringView(characters).mid(start, qsizetype(ends[size_t(i)]) - start);
}

LineStore::LineStore() : LineStore(Limits())
{
}

// The first part is marked changed because, being the one filled, it is never queued or packed;
// the store starts with one empty line.
LineStore::LineStore(Limits limits) : m_limits(limits)
{
    auto first = std::make_unique<Part>();
    first->held = std::make_shared<Text>();
    first->heldChanged = true;
    m_parts.push_back(std::move(first));
    append(QStringView());
}

LineStore::~LineStore() = default;

qsizetype LineStore::firstLineOf(qsizetype part) const
{
    // Entries from m_firstsValid on are redone as running sums, and the table follows the part
    // count, which shrinks when a part is dropped: counts 3, 5, 2 give 0, 3, 8.
    if (m_firstsValid < qsizetype(m_parts.size()) || m_firsts.size() != m_parts.size()) {
        m_firstsValid = std::min(m_firstsValid, qsizetype(m_parts.size()));
        m_firsts.resize(m_parts.size());
        m_firsts[0] = 0;
        for (qsizetype i = std::max<qsizetype>(1, m_firstsValid); i < qsizetype(m_parts.size());
             ++i)
            m_firsts[size_t(i)] = m_firsts[size_t(i - 1)] + m_parts[size_t(i - 1)]->lines;
        m_firstsValid = qsizetype(m_parts.size());
    }
    return m_firsts[size_t(part)];
}

qsizetype LineStore::partOf(qsizetype line) const
{
    firstLineOf(0);
    const auto after = std::upper_bound(m_firsts.begin(), m_firsts.end(), line);
    return qsizetype(after - m_firsts.begin()) - 1;
}

qsizetype LineStore::takeFirstChangedPart()
{
    return std::exchange(m_changedPart, partCount());
}

void LineStore::linesMoved(qsizetype fromPart)
{
    changed(fromPart);
    // This part's first line stands, but every later part may start elsewhere, so their entries
    // are redone on the next lookup.
    m_firstsValid = std::min(m_firstsValid, fromPart + 1);
}

std::shared_ptr<const LineStore::Text> LineStore::textOf(const Part &part) const
{
    // Unheld text is unpacked into a fresh copy that is not held, so reading this way leaves the
    // hold queue as it is.
    if (part.held)
        return part.held;
    QByteArray packed = part.packed;
    if (part.spilledAt >= 0) {
        const std::optional<QByteArray> read = m_spill->read(part.spilledAt, part.spilledSize);
        // The file is the program's own and was written whole; a read that fails now is a
        // failing disk, and nothing in memory could stand in for it.
        if (!read)
            qFatal("The list's own file could not be read back");
        packed = *read;
    }
    const QByteArray raw = qUncompress(packed);
    auto text = std::make_shared<Text>();
    // Layout: a little-endian line count, then that many 4-byte ends, then UTF-16 characters;
    // lines "ab" and "c" take 4 + 8 + 6 = 18 bytes.
    const auto lines = qsizetype(qFromLittleEndian<quint32>(raw.constData()));
    text->ends.resize(size_t(lines));
    std::memcpy(text->ends.data(), raw.constData() + 4, size_t(lines) * 4);
    const qsizetype textStart = 4 + lines * 4;
    text->characters = QString(reinterpret_cast<const QChar *>(raw.constData() + textStart),
                               (raw.size() - textStart) / qsizetype(sizeof(char16_t)));
    return text;
}

LineStore::Text &LineStore::hold(Part &part) const
{
    Part *const last = m_parts.back().get();
    if (!part.held)
        part.held = std::const_pointer_cast<Text>(textOf(part));
    // The filling part stays out of the queue so it is never released.
    if (&part != last) {
        // These pointers stay good as m_parts changes, since each Part lives behind its own
        // unique_ptr.
        const auto kept = std::find(m_heldOrder.begin(), m_heldOrder.end(), &part);
        if (kept != m_heldOrder.end())
            m_heldOrder.erase(kept);
        m_heldOrder.push_back(&part);
        // Releasing the least recently used parts ends any views line() handed out into them.
        while (qsizetype(m_heldOrder.size()) > m_limits.heldParts) {
            Part *oldest = m_heldOrder.front();
            m_heldOrder.erase(m_heldOrder.begin());
            release(*oldest);
        }
    }
    return *part.held;
}

LineStore::Text &LineStore::changeable(Part &part)
{
    Text &text = hold(part);
    // The first change after holding drops the packed copy and the file place, which no longer
    // match the text.
    if (!part.heldChanged) {
        part.heldChanged = true;
        m_packedInMemory -= part.packed.size();
        part.packed.clear();
        // What the file held for it stays there unused: the file only grows.
        part.spilledAt = -1;
    }
    return text;
}

void LineStore::release(Part &part) const
{
    // Unchanged text keeps its packed copy, in memory or in the file, as it stands.
    if (part.heldChanged) {
        const Text &text = *part.held;
        QByteArray raw(4 + qsizetype(text.ends.size()) * 4 + text.characters.size() * 2,
                       Qt::Uninitialized);
        qToLittleEndian(quint32(text.ends.size()), raw.data());
        std::memcpy(raw.data() + 4, text.ends.data(), text.ends.size() * 4);
        std::memcpy(raw.data() + 4 + text.ends.size() * 4, text.characters.utf16(),
                    size_t(text.characters.size()) * 2);
        part.packed = qCompress(raw, kPackLevel);
        // Made in room for the worst case, as large as the text itself: handed back.
        part.packed.squeeze();
        part.heldChanged = false;
        m_packedInMemory += part.packed.size();
    }
    // Only a part whose packed copy is still in memory goes to the file, and after one failure
    // none does.
    if (m_packedInMemory > m_limits.packedInMemory && !part.packed.isEmpty() && !m_spillFailed) {
        if (!m_spill)
            m_spill = SpillFile::create();
        const std::optional<qint64> at = m_spill ? m_spill->append(part.packed) : std::nullopt;
        if (at) {
            part.spilledAt = *at;
            part.spilledSize = part.packed.size();
            m_spilled += part.packed.size();
            m_packedInMemory -= part.packed.size();
            part.packed = QByteArray();
        } else {
            // No room on disk: the list stays whole in memory, as it always did.
            m_spillFailed = true;
        }
    }
    part.held.reset();
}

qsizetype LineStore::locate(qsizetype line, qsizetype &local) const
{
    const qsizetype part = partOf(line);
    local = line - firstLineOf(part);
    return part;
}

QStringView LineStore::line(qsizetype index) const
{
    qsizetype local = 0;
    const qsizetype part = locate(index, local);
    // Holding this part can release another, ending views from earlier calls.
    return hold(*m_parts[size_t(part)]).line(local);
}

QString LineStore::joined(QStringView separator) const
{
    QString out;
    forEachPiece(separator, [&](QStringView piece) { out += piece; });
    return out;
}

void LineStore::forEachPiece(QStringView separator,
                             const std::function<void(QStringView)> &sink) const
{
    // Parts are read one by one without being held, so a save leaves the held ones be.
    bool first = true;
    // A separator comes before every line but the very first, whichever part it is in.
    for (const auto &part : m_parts) {
        const std::shared_ptr<const Text> text = textOf(*part);
        for (qsizetype i = 0; i < part->lines; ++i) {
            if (!first)
                sink(separator);
            first = false;
            sink(text->line(i));
        }
    }
}

void LineStore::setLine(Text &text, qsizetype i, QStringView line, QStringView suffix)
{
    const qsizetype start = i == 0 ? 0 : qsizetype(text.ends[size_t(i - 1)]);
    const qsizetype end = qsizetype(text.ends[size_t(i)]);
    // Replacing "abc" at 2..5 with "xy" gives delta -1, and every end from this line on moves by
    // it.
    const qsizetype delta = line.size() + suffix.size() - (end - start);
    if (end == text.characters.size()) {
        // The last line, as every reading is: written where it stands, not copied around.
        text.characters.truncate(start);
        text.characters.append(line);
        text.characters.append(suffix);
    } else {
        QString rebuilt;
        rebuilt.reserve(text.characters.size() + delta);
        rebuilt.append(QStringView(text.characters).left(start));
        rebuilt.append(line);
        rebuilt.append(suffix);
        rebuilt.append(QStringView(text.characters).mid(end));
        text.characters = std::move(rebuilt);
    }
    for (size_t j = size_t(i); j < text.ends.size(); ++j)
        text.ends[j] = quint32(qsizetype(text.ends[j]) + delta);
}

void LineStore::insertLine(Text &text, qsizetype i, QStringView line)
{
    // The new line starts empty, ending where the one before ends; setLine grows it and moves the
    // later ends.
    const quint32 start = i == 0 ? 0 : text.ends[size_t(i - 1)];
    text.ends.insert(text.ends.begin() + i, start);
    setLine(text, i, line, {});
}

void LineStore::removeLine(Text &text, qsizetype i)
{
    // Emptying it first moves later ends back, leaving only its own entry to drop.
    setLine(text, i, {}, {});
    text.ends.erase(text.ends.begin() + i);
}

void LineStore::splitIfLarge(qsizetype partIndex)
{
    Part &part = *m_parts[size_t(partIndex)];
    Text &text = *part.held;
    // Both halves must keep a line, and a part is split only past twice its closing size.
    if (part.lines < 2 || text.characters.size() <= 2 * m_limits.partCharacters)
        return;
    const auto half = quint32(text.characters.size() / 2);
    // The cut follows the first line ending at or past half: ends 10, 20, 30, 40 give cut 2, and
    // the second part gets ends 10, 20.
    qsizetype cut =
        qsizetype(std::lower_bound(text.ends.begin(), text.ends.end(), half) - text.ends.begin()) +
        1;
    cut = std::clamp<qsizetype>(cut, 1, part.lines - 1);
    const quint32 at = text.ends[size_t(cut - 1)];
    auto second = std::make_unique<Part>();
    second->held = std::make_shared<Text>();
    second->heldChanged = true;
    second->lines = part.lines - cut;
    second->held->characters = QStringView(text.characters).mid(at).toString();
    for (size_t j = size_t(cut); j < text.ends.size(); ++j)
        second->held->ends.push_back(text.ends[j] - at);
    text.characters.truncate(at);
    text.ends.resize(size_t(cut));
    part.lines = cut;
    Part *secondPart = second.get();
    const bool wasLast = partIndex + 1 == qsizetype(m_parts.size());
    m_parts.insert(m_parts.begin() + partIndex + 1, std::move(second));
    linesMoved(partIndex);
    // A split filling part leaves its second half last and unqueued, so the first half is queued;
    // otherwise the new second half is.
    if (wasLast)
        hold(part);
    else
        hold(*secondPart);
}

void LineStore::append(QStringView text)
{
    Part &last = *m_parts.back();
    // The new part is pushed before hold(), which leaves out only the last part, so the closed one
    // is queued and may be packed.
    if (last.lines > 0 && last.held->characters.size() >= m_limits.partCharacters) {
        auto next = std::make_unique<Part>();
        next->held = std::make_shared<Text>();
        next->heldChanged = true;
        Part *closed = &last;
        m_parts.push_back(std::move(next));
        hold(*closed);
    }
    Part &into = *m_parts.back();
    insertLine(*into.held, into.lines, text);
    ++into.lines;
    ++m_count;
    linesMoved(qsizetype(m_parts.size()) - 1);
}

void LineStore::insert(qsizetype index, QStringView text)
{
    if (index == m_count) {
        append(text);
        return;
    }
    qsizetype local = 0;
    const qsizetype partIndex = locate(index, local);
    Part &part = *m_parts[size_t(partIndex)];
    insertLine(changeable(part), local, text);
    ++part.lines;
    ++m_count;
    ++m_revision;
    linesMoved(partIndex);
    splitIfLarge(partIndex);
}

void LineStore::replace(qsizetype index, QStringView text)
{
    replace(index, text, {});
}

void LineStore::replace(qsizetype index, QStringView text, QStringView suffix)
{
    qsizetype local = 0;
    const qsizetype partIndex = locate(index, local);
    Part &part = *m_parts[size_t(partIndex)];
    Text &held = changeable(part);
    // Filling a line that was empty leaves the revision as it is.
    if (!held.line(local).isEmpty())
        ++m_revision;
    setLine(held, local, text, suffix);
    changed(partIndex);
    splitIfLarge(partIndex);
}

void LineStore::remove(qsizetype index)
{
    qsizetype local = 0;
    const qsizetype partIndex = locate(index, local);
    Part &part = *m_parts[size_t(partIndex)];
    removeLine(changeable(part), local);
    --part.lines;
    --m_count;
    ++m_revision;
    linesMoved(partIndex);
    // An emptied part is dropped unless it is the only one; bytes it left in the file stay counted
    // in m_spilled.
    if (part.lines == 0 && m_parts.size() > 1) {
        const auto kept = std::find(m_heldOrder.begin(), m_heldOrder.end(), &part);
        if (kept != m_heldOrder.end())
            m_heldOrder.erase(kept);
        m_packedInMemory -= part.packed.size();
        const bool wasLast = partIndex + 1 == qsizetype(m_parts.size());
        m_parts.erase(m_parts.begin() + partIndex);
        linesMoved(std::max<qsizetype>(0, partIndex - 1));
        if (wasLast) {
            // The part before is filled from now on: it is held for good.
            Part &last = *m_parts.back();
            hold(last);
            // The filling part must be out of the queue, and changeable() drops its packed copy,
            // which later appends would make stale.
            const auto held = std::find(m_heldOrder.begin(), m_heldOrder.end(), &last);
            if (held != m_heldOrder.end())
                m_heldOrder.erase(held);
            changeable(last);
        }
    }
}

LineStore::Usage LineStore::usage() const
{
    Usage usage;
    for (const auto &part : m_parts)
        if (part->held)
            usage.heldCharacters += part->held->characters.size();
    usage.packedBytes = m_packedInMemory;
    usage.spilledBytes = m_spilled;
    return usage;
}
