#pragma once

#include "LineStore.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The text of a list box and the operator's place in it: the lines, the caret and the anchor,
// the operator's edits and their undo, and the offsets a screen reader counts in. Nothing here
// knows how the text is drawn.
//
// A line is what the scale sent and the stamp after it, or what the operator typed; a CR LF
// inside a line is a line break on screen. "Shown" text is what the box shows: every line
// break as "\n", other control characters as their pictures, one character for one.
class MemoDocument {
public:
    struct Position {
        qsizetype line = 0;
        qsizetype column = 0;
        friend bool operator==(Position a, Position b)
        {
            return a.line == b.line && a.column == b.column;
        }
        friend bool operator!=(Position a, Position b) { return !(a == b); }
        friend bool operator<(Position a, Position b)
        {
            return a.line < b.line || (a.line == b.line && a.column < b.column);
        }
    };
    struct Range {
        Position from;
        Position to;
    };
    // One edit of the operator's, as it can be undone: the line pieces that were between
    // `from` and the end of `removed`, and those put there. Pieces are kept as lines, so an
    // undo gives back the very lines there were.
    struct Edit {
        Position from;
        QStringList removed;
        QStringList inserted;
    };

    static QChar shownAs(QChar c);
    static bool crLfAt(QStringView text, qsizetype i);

    MemoDocument();
    explicit MemoDocument(LineStore::Limits limits);

    qsizetype lineCount() const { return m_lines.count(); }
    // Valid until the document changes or lines far apart are looked at.
    QStringView line(qsizetype index) const { return m_lines.line(index); }
    // Changes whenever a line that was there changes or moves; readings added leave it.
    quint64 revision() const { return m_lines.revision(); }
    LineStore::Usage usage() const { return m_lines.usage(); }
    QString text() const;
    void forEachPiece(const std::function<void(QStringView)> &sink) const;
    Position end() const;
    // Inside the text, and never between the two halves of a CR LF or a surrogate pair.
    Position clamp(Position p) const;

    // Adds the line, then CR LF, at the very end, wherever the caret is; a last line the
    // operator typed without Enter is ended first. A caret or anchor at the end stays there.
    // Returns where the new line starts.
    Position appendLine(QStringView line, QStringView suffix);

    Position caret() const { return m_caret; }
    Position anchor() const { return m_anchor; }
    bool hasSelection() const { return m_anchor != m_caret; }
    Range selection() const;
    void setSelection(Position anchor, Position caret);
    void moveCaret(Position to, bool select);
    void selectAll();
    QString selectedText() const;
    QString textBetween(Position from, Position to) const;

    Position nextCharacter(Position at) const;
    Position previousCharacter(Position at) const;
    Position nextWord(Position at) const;
    Position previousWord(Position at) const;
    Range wordAt(Position at) const;
    // The row between two line breaks on screen: a line, or a part of one between CR LFs.
    Range paragraphAt(Position at) const;

    // The operator's edits: the selection is replaced and the caret left after the new text.
    // Typed or pasted line breaks, CR LF or LF, make lines of their own. Characters typed one
    // after another are undone together, as in any text box.
    Edit insert(const QString &text, bool typed = false);
    Edit removeSelection();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // The edit that was taken back, or made again, as it now stands; none when there is none.
    std::optional<Edit> undo();
    std::optional<Edit> redo();
    // Where the pieces end when put at `from`.
    static Position endAfter(Position from, const QStringList &pieces);

    // Offsets in shown characters. The starts of the store's parts are counted once and kept
    // while lines are only added, and a part's few lines each time, so these take the same time
    // at the millionth line as at the first.
    qsizetype shownLength() const;
    qsizetype shownOffset(Position at) const;
    Position positionAtShownOffset(qsizetype offset) const;
    QString shownText(qsizetype from, qsizetype to) const;
    static QString shownPieces(const QStringList &pieces);

private:
    QStringList piecesBetween(Position from, Position to) const;
    void removeRange(Position from, Position to);
    Position insertPieces(Position at, const QStringList &pieces);
    Edit replace(Position from, Position to, const QStringList &pieces, bool typing);
    qsizetype shownStartOf(qsizetype line) const;
    qsizetype shownStartOfPart(qsizetype part) const;
    struct Step;
    std::optional<Edit> takeStep(std::vector<Step> &from, std::vector<Step> &to, bool back);
    void linesChanged();

    struct Step {
        Edit edit;
        Position caretBefore;
        Position anchorBefore;
        bool typing;
    };

    LineStore m_lines;
    Position m_caret;
    Position m_anchor;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    // Typing goes on the last step while the caret stays where that typing left it.
    bool m_typingGoesOn = false;
    // Shown offsets of the starts of the store's parts, counted as far as asked: a figure per
    // part, not per line, so a shift of readings costs nothing here.
    mutable std::vector<qsizetype> m_partShownStarts;
};
