/*
 * Holds the memo as stored lines in a LineStore, joined by "\r\n" when saved, with a caret, an
 * anchor, and undo and redo stacks of edits kept as the pieces each removed and inserted. Every
 * change runs through removeRange() and insertPieces() and then linesChanged(), which keeps only
 * the cached shown starts of parts still right. Shown text counts each stored break and each
 * "\r\n" inside a line as one "\n" and every other character as one, so once part starts are
 * cached an offset converts by walking one part. Typed characters in a row share one undo step
 * until the caret moves.
 */
#include "MemoDocument.h"

#include <algorithm>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

qsizetype crLfsBefore(QStringView line, qsizetype column)
{
    qsizetype count = 0;
    // A pair counts only if its "\n" lies before the column: in "a\r\nb", column 3 counts one and
    // column 2 none.
    for (qsizetype at = line.indexOf(u'\r'); at >= 0 && at + 1 < column;
         at = line.indexOf(u'\r', at + 1))
        if (line[at + 1] == u'\n')
            ++count;
    return count;
}

qsizetype shownLengthOf(QStringView line)
{
    return line.size() - crLfsBefore(line, line.size());
}

} // namespace

// Characters a text layout would break lines at or draw as nothing.
QChar MemoDocument::shownAs(QChar c)
{
    // One character maps to one, so shown offsets stay as counted; a tab is kept as it is.
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t')
        return QChar(char16_t(0x2400 + u)); // Unicode control pictures
    if (u == 0x7F)
        return QChar(char16_t(0x2421));
    if (u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1)
        return QChar(QChar::ReplacementCharacter);
    return c;
}

bool MemoDocument::crLfAt(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n';
}

MemoDocument::MemoDocument() = default;

MemoDocument::MemoDocument(LineStore::Limits limits) : m_lines(limits)
{
}

QString MemoDocument::text() const
{
    return m_lines.joined(kLineEnd);
}

void MemoDocument::forEachPiece(const std::function<void(QStringView)> &sink) const
{
    m_lines.forEachPiece(kLineEnd, sink);
}

MemoDocument::Position MemoDocument::end() const
{
    const qsizetype last = m_lines.count() - 1;
    return {last, m_lines.line(last).size()};
}

MemoDocument::Position MemoDocument::clamp(Position p) const
{
    p.line = std::clamp<qsizetype>(p.line, 0, m_lines.count() - 1);
    const QStringView line = m_lines.line(p.line);
    p.column = std::clamp<qsizetype>(p.column, 0, line.size());
    // A column inside a "\r\n" or a surrogate pair steps back one: in "a\r\nb", column 2 becomes
    // 1.
    if (p.column > 0 && p.column < line.size() &&
        ((line[p.column] == u'\n' && line[p.column - 1] == u'\r') ||
         (line[p.column].isLowSurrogate() && line[p.column - 1].isHighSurrogate())))
        --p.column;
    return p;
}

MemoDocument::Position MemoDocument::appendLine(QStringView line, QStringView suffix)
{
    const bool caretAtEnd = m_caret == end();
    const bool anchorAtEnd = m_anchor == end();
    // Readings go into the empty last line; if the operator left text there, a break is added
    // first.
    if (!m_lines.line(m_lines.count() - 1).isEmpty()) {
        // The line break that ends the operator's last line goes with the edit that left the
        // line open: undone, the break goes too, and no empty line stays before the reading.
        if (!m_undo.empty()) {
            Edit &last = m_undo.back().edit;
            if (endAfter(last.from, last.inserted) == end()) {
                // Each extra empty piece adds a line break to what the edit inserted: {"x"}
                // becomes {"x", ""}, and an empty list needs two pieces to make one break.
                if (last.inserted.isEmpty())
                    last.inserted.append(QString());
                last.inserted.append(QString());
            }
        }
        m_lines.append(QStringView());
    }
    const qsizetype added = m_lines.count() - 1;
    // Filling the empty last line and appending a new one leaves the store's revision as it is.
    m_lines.replace(added, line, suffix);
    m_lines.append(QStringView());
    linesChanged();
    // A caret or anchor that was at the end moves to the new end.
    if (caretAtEnd) {
        m_caret = end();
        m_typingGoesOn = false;
    }
    if (anchorAtEnd)
        m_anchor = end();
    return {added, 0};
}

MemoDocument::Range MemoDocument::selection() const
{
    return {std::min(m_anchor, m_caret), std::max(m_anchor, m_caret)};
}

void MemoDocument::setSelection(Position anchor, Position caret)
{
    m_anchor = clamp(anchor);
    m_caret = clamp(caret);
    // Any caret move ends a typing run, so the next character typed opens a new undo step.
    m_typingGoesOn = false;
}

void MemoDocument::moveCaret(Position to, bool select)
{
    m_caret = clamp(to);
    if (!select)
        m_anchor = m_caret;
    m_typingGoesOn = false;
}

void MemoDocument::selectAll()
{
    setSelection({0, 0}, end());
}

QString MemoDocument::selectedText() const
{
    const Range r = selection();
    return textBetween(r.from, r.to);
}

QString MemoDocument::textBetween(Position from, Position to) const
{
    return piecesBetween(from, to).join(kLineEnd);
}

QStringList MemoDocument::piecesBetween(Position from, Position to) const
{
    if (from.line == to.line)
        return {m_lines.line(from.line).mid(from.column, to.column - from.column).toString()};
    QStringList pieces{m_lines.line(from.line).mid(from.column).toString()};
    for (qsizetype i = from.line + 1; i < to.line; ++i)
        pieces << m_lines.line(i).toString();
    pieces << m_lines.line(to.line).left(to.column).toString();
    return pieces;
}

MemoDocument::Position MemoDocument::nextCharacter(Position at) const
{
    const QStringView line = m_lines.line(at.line);
    if (at.column < line.size())
        return clamp(
            {at.line,
             at.column + (crLfAt(line, at.column) || line[at.column].isHighSurrogate() ? 2 : 1)});
    // At a line end the next character is the next line's start; at the very end the position
    // stays.
    return at.line + 1 < m_lines.count() ? Position{at.line + 1, 0} : at;
}

MemoDocument::Position MemoDocument::previousCharacter(Position at) const
{
    // clamp() moves a step landing inside a pair back onto its first half: column 3 after "\r\n"
    // at 1 lands on 1.
    if (at.column > 0)
        return clamp({at.line, at.column - 1});
    return at.line > 0 ? Position{at.line - 1, m_lines.line(at.line - 1).size()} : at;
}

MemoDocument::Position MemoDocument::nextWord(Position at) const
{
    const QStringView line = m_lines.line(at.line);
    if (at.column == line.size())
        return at.line + 1 < m_lines.count() ? Position{at.line + 1, 0} : at;
    qsizetype i = at.column;
    // The rest of the current word is skipped, then the gap, stopping at the next word's start
    // within the line.
    while (i < line.size() && isWordCharacter(line[i]))
        ++i;
    while (i < line.size() && !isWordCharacter(line[i]))
        ++i;
    return {at.line, i};
}

MemoDocument::Position MemoDocument::previousWord(Position at) const
{
    const QStringView line = m_lines.line(at.line);
    if (at.column == 0)
        return at.line > 0 ? Position{at.line - 1, m_lines.line(at.line - 1).size()} : at;
    qsizetype i = at.column;
    // Mirrors nextWord(): back over the gap, then to the start of the word.
    while (i > 0 && !isWordCharacter(line[i - 1]))
        --i;
    while (i > 0 && isWordCharacter(line[i - 1]))
        --i;
    return {at.line, i};
}

MemoDocument::Range MemoDocument::wordAt(Position at) const
{
    const QStringView line = m_lines.line(at.line);
    qsizetype start = at.column;
    qsizetype end = at.column;
    // Off any word character the range is empty at the position.
    while (start > 0 && isWordCharacter(line[start - 1]))
        --start;
    while (end < line.size() && isWordCharacter(line[end]))
        ++end;
    return {{at.line, start}, {at.line, end}};
}

MemoDocument::Range MemoDocument::paragraphAt(Position at) const
{
    const QStringView line = m_lines.line(at.line);
    qsizetype start = 0;
    // Rows inside a line are split by "\r\n": in "ab\r\ncd" at column 5 the row runs 4 to 6.
    for (qsizetype i = line.indexOf(u'\r'); i >= 0 && i < at.column; i = line.indexOf(u'\r', i + 1))
        if (crLfAt(line, i))
            start = i + 2;
    qsizetype end = line.size();
    for (qsizetype i = line.indexOf(u'\r', at.column); i >= 0; i = line.indexOf(u'\r', i + 1))
        if (crLfAt(line, i)) {
            end = i;
            break;
        }
    return {{at.line, start}, {at.line, end}};
}

MemoDocument::Edit MemoDocument::insert(const QString &text, bool typed)
{
    QStringList pieces;
    // Both "\r\n" and a bare "\n" become stored breaks; a lone "\r" stays in the line.
    for (const QString &part : text.split(kLineEnd))
        pieces += part.split(u'\n');
    const Range r = selection();
    return replace(r.from, r.to, pieces, typed);
}

MemoDocument::Edit MemoDocument::removeSelection()
{
    const Range r = selection();
    // One empty piece removes without inserting anything.
    return replace(r.from, r.to, {QString()}, false);
}

MemoDocument::Edit MemoDocument::replace(Position from, Position to, const QStringList &pieces,
                                         bool typing)
{
    const Position caretBefore = m_caret;
    const Position anchorBefore = m_anchor;
    // The removed text is taken before the lines change, since undo must put it back.
    Edit edit{from, piecesBetween(from, to), pieces};
    removeRange(from, to);
    m_caret = m_anchor = insertPieces(from, pieces);
    linesChanged();
    // A new edit ends what could be redone.
    m_redo.clear();
    // Typing merges into the last step only when that step was typed too and this single-piece
    // insertion, with nothing selected, starts where the last one ended: "a" then "b" at {0,0}
    // leaves one step inserting "ab".
    const bool goesOn = typing && m_typingGoesOn && !m_undo.empty() && m_undo.back().typing &&
                        from == to && pieces.size() == 1 &&
                        from == endAfter(m_undo.back().edit.from, m_undo.back().edit.inserted);
    if (goesOn)
        m_undo.back().edit.inserted.last() += pieces.first();
    else
        m_undo.push_back({edit, caretBefore, anchorBefore, typing});
    m_typingGoesOn = typing;
    return edit;
}

std::optional<MemoDocument::Edit> MemoDocument::undo()
{
    return takeStep(m_undo, m_redo, true);
}

std::optional<MemoDocument::Edit> MemoDocument::redo()
{
    return takeStep(m_redo, m_undo, false);
}

std::optional<MemoDocument::Edit> MemoDocument::takeStep(std::vector<Step> &from,
                                                         std::vector<Step> &to, bool back)
{
    if (from.empty())
        return std::nullopt;
    Step step = std::move(from.back());
    from.pop_back();
    const Edit &edit = step.edit;
    const QStringList &out = back ? edit.inserted : edit.removed;
    const QStringList &in = back ? edit.removed : edit.inserted;
    // Undo removes what was inserted and puts back what was removed; redo does the reverse.
    removeRange(edit.from, endAfter(edit.from, out));
    const Position end = insertPieces(edit.from, in);
    linesChanged();
    // Taken back, the caret and selection are as before the edit; made again, after it.
    m_caret = m_anchor = end;
    if (back) {
        m_caret = clamp(step.caretBefore);
        m_anchor = clamp(step.anchorBefore);
    }
    m_typingGoesOn = false;
    // The returned edit is in the direction just taken: its removed pieces are what went out.
    Edit taken{edit.from, out, in};
    to.push_back(std::move(step));
    return taken;
}

MemoDocument::Position MemoDocument::endAfter(Position from, const QStringList &pieces)
{
    // One piece ends on the same line further right; several end on the last line at the last
    // piece's length.
    if (pieces.size() <= 1)
        return {from.line, from.column + (pieces.isEmpty() ? 0 : pieces.first().size())};
    return {from.line + pieces.size() - 1, pieces.last().size()};
}

void MemoDocument::removeRange(Position from, Position to)
{
    if (from == to)
        return;
    const QString joined = m_lines.line(from.line).left(from.column).toString() +
                           m_lines.line(to.line).mid(to.column).toString();
    m_lines.replace(from.line, joined);
    // Each removal moves the next line up, so the same index is removed to.line - from.line times.
    for (qsizetype i = to.line; i > from.line; --i)
        m_lines.remove(from.line + 1);
}

MemoDocument::Position MemoDocument::insertPieces(Position at, const QStringList &pieces)
{
    if (pieces.isEmpty())
        return at;
    // The line is cut at the column and the pieces go between its head and tail; the first and
    // last pieces join them.
    const QStringView current = m_lines.line(at.line);
    const QString after = current.mid(at.column).toString();
    const QString before = current.left(at.column).toString();
    if (pieces.size() == 1) {
        m_lines.replace(at.line, before + pieces.first() + after);
        return {at.line, at.column + pieces.first().size()};
    }
    m_lines.replace(at.line, before + pieces.first());
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i)
        m_lines.insert(at.line + i, pieces[i]);
    m_lines.insert(at.line + pieces.size() - 1, pieces.last() + after);
    return {at.line + pieces.size() - 1, pieces.last().size()};
}

void MemoDocument::linesChanged()
{
    // The start of the first changed part stands; those after it are counted again when asked.
    const qsizetype part = m_lines.takeFirstChangedPart();
    if (qsizetype(m_partShownStarts.size()) > part + 1)
        m_partShownStarts.resize(size_t(part + 1));
}

qsizetype MemoDocument::shownStartOfPart(qsizetype part) const
{
    if (m_partShownStarts.empty())
        m_partShownStarts.push_back(0);
    // Each stored line adds its shown length plus one for the "\n" after it: lines "ab" and
    // "c\r\nd" add 3 and 4, so the next part starts at 7.
    for (auto next = qsizetype(m_partShownStarts.size()); next <= part; ++next) {
        qsizetype start = m_partShownStarts.back();
        const qsizetype first = m_lines.firstLineOf(next - 1);
        for (qsizetype i = first; i < m_lines.firstLineOf(next); ++i)
            start += shownLengthOf(m_lines.line(i)) + 1;
        m_partShownStarts.push_back(start);
    }
    return m_partShownStarts[size_t(part)];
}

qsizetype MemoDocument::shownStartOf(qsizetype line) const
{
    const qsizetype part = m_lines.partOf(line);
    qsizetype start = shownStartOfPart(part);
    // Only the lines of this line's part that come before it are walked.
    for (qsizetype i = m_lines.firstLineOf(part); i < line; ++i)
        start += shownLengthOf(m_lines.line(i)) + 1;
    return start;
}

qsizetype MemoDocument::shownLength() const
{
    const qsizetype last = m_lines.count() - 1;
    // The last line has no "\n" after it.
    return shownStartOf(last) + shownLengthOf(m_lines.line(last));
}

qsizetype MemoDocument::shownOffset(Position at) const
{
    at = clamp(at);
    // In "a\r\nb" column 3 is shown offset 2 from the line's start.
    return shownStartOf(at.line) + at.column - crLfsBefore(m_lines.line(at.line), at.column);
}

MemoDocument::Position MemoDocument::positionAtShownOffset(qsizetype offset) const
{
    // shownLength() fills m_partShownStarts for every part, which the search below depends on.
    offset = std::clamp<qsizetype>(offset, 0, shownLength());
    const auto after = std::upper_bound(m_partShownStarts.begin(), m_partShownStarts.end(), offset);
    const qsizetype part = (after - m_partShownStarts.begin()) - 1;
    qsizetype lineIndex = m_lines.firstLineOf(part);
    qsizetype left = offset - m_partShownStarts[size_t(part)];
    for (;;) {
        const qsizetype length = shownLengthOf(m_lines.line(lineIndex));
        // An offset at a line's end stays on that line: with "ab", "cd", offset 2 is {0,2} and 3
        // is {1,0}.
        if (left <= length || lineIndex + 1 >= m_lines.count())
            break;
        left -= length + 1;
        ++lineIndex;
    }
    const QStringView line = m_lines.line(lineIndex);
    qsizetype column = 0;
    for (; left > 0 && column < line.size(); --left)
        column += crLfAt(line, column) ? 2 : 1;
    return clamp({lineIndex, column});
}

QString MemoDocument::shownText(qsizetype from, qsizetype to) const
{
    const qsizetype length = shownLength();
    from = std::clamp<qsizetype>(from, 0, length);
    to = std::clamp<qsizetype>(to, from, length);
    QString out;
    out.reserve(to - from);
    Position p = positionAtShownOffset(from);
    // Each step adds one shown character, stopping early only at the end of the text.
    while (out.size() < to - from) {
        const QStringView line = m_lines.line(p.line);
        if (p.column >= line.size()) {
            if (p.line + 1 >= m_lines.count())
                break;
            out += u'\n';
            p = {p.line + 1, 0};
        } else if (crLfAt(line, p.column)) {
            out += u'\n';
            p.column += 2;
        } else {
            out += shownAs(line[p.column++]);
        }
    }
    return out;
}

QString MemoDocument::shownPieces(const QStringList &pieces)
{
    QString out;
    // Pieces are joined by "\n" and shown as in shownText().
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += u'\n';
        const QString &piece = pieces[i];
        for (qsizetype j = 0; j < piece.size(); ++j) {
            if (crLfAt(piece, j)) {
                out += u'\n';
                ++j;
            } else {
                out += shownAs(piece[j]);
            }
        }
    }
    return out;
}
