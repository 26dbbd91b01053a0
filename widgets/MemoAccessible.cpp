/*
 * Answers screen-reader queries on a MemoEdit in shown offsets, where each stored line break and
 * each "\r\n" inside a line counts as one "\n", converting them to document positions and back
 * through MemoDocument. Reads and selection changes go to the document's shown-text methods, while
 * edits go through the widget's replace(). Text around an offset is cut by unitAt(), which the
 * before, at and after queries all share; only the row around the offset is scanned for words and
 * sentences.
 */
#include "MemoAccessible.h"

#include "MemoEdit.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

using Position = MemoDocument::Position;

QAccessibleInterface *memoFactory(const QString &className, QObject *object)
{
    // Any other object gets nullptr, so Qt tries its remaining factories.
    if (className == QLatin1String("MemoEdit") && object && object->isWidgetType())
        return new MemoAccessible(static_cast<MemoEdit *>(object));
    return nullptr;
}

} // namespace

void installMemoAccessible()
{
    // A function-local static runs its initializer once, so repeat calls add no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(memoFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

MemoAccessible::MemoAccessible(MemoEdit *memo) : QAccessibleWidget(memo, QAccessible::EditableText)
{
}

MemoEdit *MemoAccessible::memo() const
{
    return static_cast<MemoEdit *>(widget());
}

void *MemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State MemoAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // Editable and read-only follow the widget each time they are asked.
    s.editable = !memo()->isReadOnly();
    s.readOnly = memo()->isReadOnly();
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void MemoAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const MemoDocument &document = memo()->document();
    // Only selection 0 exists; any other index, or no selection, reports 0..0.
    if (selectionIndex != 0 || !document.hasSelection())
        return;
    const MemoDocument::Range range = document.selection();
    *startOffset = int(document.shownOffset(range.from));
    *endOffset = int(document.shownOffset(range.to));
}

int MemoAccessible::selectionCount() const
{
    return memo()->document().hasSelection() ? 1 : 0;
}

void MemoAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void MemoAccessible::removeSelection(int selectionIndex)
{
    // Removing the selection collapses it onto the caret.
    if (selectionIndex == 0)
        memo()->setSelection(memo()->caret(), memo()->caret());
}

void MemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const MemoDocument &document = memo()->document();
    // Both ends are mapped from shown offsets to positions, which clamps them into the text.
    memo()->setSelection(document.positionAtShownOffset(startOffset),
                         document.positionAtShownOffset(endOffset));
}

int MemoAccessible::cursorPosition() const
{
    const MemoDocument &document = memo()->document();
    return int(document.shownOffset(document.caret()));
}

void MemoAccessible::setCursorPosition(int position)
{
    const Position at = memo()->document().positionAtShownOffset(position);
    memo()->setSelection(at, at);
}

QString MemoAccessible::text(int startOffset, int endOffset) const
{
    const MemoDocument &document = memo()->document();
    // A negative end stands for the end of the text.
    if (endOffset < 0)
        endOffset = int(document.shownLength());
    return document.shownText(startOffset, endOffset);
}

int MemoAccessible::characterCount() const
{
    return int(memo()->document().shownLength());
}

std::pair<int, int> MemoAccessible::unitAt(int offset, QAccessible::TextBoundaryType type) const
{
    const MemoDocument &document = memo()->document();
    const int length = int(document.shownLength());
    // Offsets outside the text are pulled to its ends first.
    offset = std::clamp(offset, 0, length);
    if (type == QAccessible::NoBoundary)
        return {0, length};
    if (type == QAccessible::CharBoundary) {
        const Position at = document.positionAtShownOffset(offset);
        const int next = int(document.shownOffset(document.nextCharacter(at)));
        // nextCharacter() steps over a "\r\n" or a surrogate pair at once; the max keeps the unit
        // at least one character long except at the end, where it is empty.
        return {offset, std::max(next, std::min(offset + 1, length))};
    }
    // The row between line breaks around the offset, its "\n" with it: a line and a paragraph
    // are the same here, and a sentence is sought no further than its row.
    const MemoDocument::Range row = document.paragraphAt(document.positionAtShownOffset(offset));
    const int rowStart = int(document.shownOffset(row.from));
    const int rowEnd = int(document.shownOffset(row.to));
    if (type != QAccessible::WordBoundary && type != QAccessible::SentenceBoundary)
        return {rowStart, std::min(rowEnd + 1, length)};
    const QString rowText = document.shownText(rowStart, rowEnd);
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               rowText);
    finder.setPosition(offset - rowStart);
    // Inside a unit the start is the previous boundary; on a boundary before the row's end, that
    // boundary itself. In row "ab cd", offset 4 goes back to 3 and runs to 5.
    const qsizetype start = finder.isAtBoundary() && finder.position() < rowText.size()
                                ? finder.position()
                                : std::max<qsizetype>(0, finder.toPreviousBoundary());
    finder.setPosition(start);
    qsizetype end = finder.toNextBoundary();
    // No boundary ahead means the unit runs to the row's end.
    if (end < 0)
        end = rowText.size();
    return {rowStart + int(start), rowStart + int(end)};
}

QString MemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int *startOffset, int *endOffset) const
{
    const auto [start, end] = unitAt(offset, boundaryType);
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString MemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    // The unit before is the one holding the character just before this unit's start; at the
    // text's start there is none.
    const int start = unitAt(offset, boundaryType).first;
    if (start <= 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString MemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int *startOffset, int *endOffset) const
{
    // The unit after starts where this one ends; at the end of the text it is empty at
    // characterCount().
    const int end = unitAt(offset, boundaryType).second;
    if (end >= characterCount()) {
        *startOffset = *endOffset = characterCount();
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

// In screen coordinates, as the accessibility bridges want them.
QRect MemoAccessible::characterRect(int offset) const
{
    const QRect inView = memo()->characterRect(memo()->document().positionAtShownOffset(offset));
    // An empty rectangle from the widget is handed on as empty, not mapped.
    if (inView.isEmpty())
        return {};
    return QRect(memo()->viewport()->mapToGlobal(inView.topLeft()), inView.size());
}

int MemoAccessible::offsetAtPoint(const QPoint &point) const
{
    const std::optional<Position> at =
        memo()->positionAtPoint(memo()->viewport()->mapFromGlobal(point));
    return at ? int(memo()->document().shownOffset(*at)) : -1;
}

void MemoAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    const MemoDocument &document = memo()->document();
    // The end is shown first and the start last, so the scrolling ends at the start.
    memo()->showPosition(document.positionAtShownOffset(endIndex));
    memo()->showPosition(document.positionAtShownOffset(startIndex));
}

QString MemoAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

void MemoAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void MemoAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void MemoAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    const MemoDocument &document = memo()->document();
    // Edits go through the widget rather than the document, whose reference here is const.
    memo()->replace(document.positionAtShownOffset(startOffset),
                    document.positionAtShownOffset(endOffset), text);
}
