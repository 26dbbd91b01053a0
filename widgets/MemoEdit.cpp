#include "MemoEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <QtMath>

#include <algorithm>
#include <functional>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
constexpr int kMargin = 4;
// A paragraph longer than this is laid out in slices: laying out one paragraph of megabytes
// as a whole costs more than quadratic time where nothing in it allows a line break.
constexpr qsizetype kPieceLength = 1024;
constexpr qsizetype kCachedLayouts = 512;

// Characters a text layout would break lines at or draw as nothing.
QChar shownAs(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t')
        return QChar(char16_t(0x2400 + u)); // Unicode control pictures
    if (u == 0x7F)
        return QChar(char16_t(0x2421));
    if (u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1)
        return QChar(QChar::ReplacementCharacter);
    return c;
}

QString shown(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = shownAs(text[i]);
    return out;
}

bool crLfAt(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n';
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// What a screen reader reads: the text as shown, lines ended by "\n".
class MemoEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MemoEditAccessible(MemoEdit *memo) : QAccessibleWidget(memo, QAccessible::EditableText)
    {
    }
    MemoEdit *memo() const { return static_cast<MemoEdit *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !memo()->isReadOnly();
        s.readOnly = memo()->isReadOnly();
        s.multiLine = true;
        return s;
    }

    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = memo()->displayText();
        if (endOffset < 0 || endOffset > all.size())
            endOffset = int(all.size());
        return all.mid(startOffset, std::max(0, endOffset - startOffset));
    }
    int characterCount() const override { return int(memo()->displayText().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }
};

namespace {

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("MemoEdit") && object && object->isWidgetType())
        return new MemoEditAccessible(static_cast<MemoEdit *>(object));
    return nullptr;
}

} // namespace

MemoEdit::MemoEdit(QWidget *parent) : QAbstractScrollArea(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    if (parent)
        watchPaints();
}

MemoEdit::~MemoEdit() = default;

void MemoEdit::appendLine(const QString &line)
{
    appendLine(line, QStringView());
}

void MemoEdit::appendLine(QStringView line, QStringView suffix)
{
    const bool caretAtEnd = m_caret == endPosition();
    const bool anchorAtEnd = m_anchor == endPosition();
    const qsizetype last = m_lines.count() - 1;
    const bool endsTypedLine = !m_lines.line(last).isEmpty();
    if (endsTypedLine)
        m_lines.append(QStringView());
    m_lines.replace(m_lines.count() - 1, line, suffix);
    m_lines.append(QStringView());
    // A caret at the end stays at the end, as in any text box that text is added to.
    if (caretAtEnd)
        m_caret = endPosition();
    if (anchorAtEnd)
        m_anchor = endPosition();
    // The newest line is the one the operator is watching for.
    // Lines added at the end of a view that ends at its bottom edge keep it so.
    const bool scrollsUp = m_following && m_bottomAligned && !endsTypedLine && isVisible();
    m_following = true;
    m_shownValid = false;
    if (!scrollsUp) {
        m_pendingScroll = 0;
        viewport()->update();
        return;
    }
    // What is on screen moves up by the new line's height and only the bottom is drawn anew.
    // The move is made once, just before the window paints, for all lines added meanwhile.
    if (m_pendingScroll == 0) {
        watchPaints();
        // Nothing else may change on screen: ask for the paint the move needs.
        QCoreApplication::postEvent(window(), new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    }
    // A line taller than the view replaces the whole view: its height beyond that is not
    // needed, and measuring a line of megabytes piece by piece would hold the window up.
    for (const Piece &piece : piecesOf(m_lines.count() - 2)) {
        if (m_pendingScroll > viewport()->height())
            break;
        m_pendingScroll += heightOf(piece);
    }
}

// The move is made when the window really paints. Installed while the window is being built,
// this filter runs after any installed later, such as one that holds repaints back.
void MemoEdit::watchPaints()
{
    if (m_watchingPaint)
        return;
    window()->installEventFilter(this);
    m_watchingPaint = true;
}

bool MemoEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::UpdateRequest)
        scrollPending();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void MemoEdit::scrollPending()
{
    const int added = std::exchange(m_pendingScroll, 0);
    if (added == 0)
        return;
    // A steady scale sends the same reading again and again: the rows that come in are the
    // rows that scroll away, and the screen stays as it is.
    if (showsWhatWasPainted())
        return;
    // The margin below the text stays as it is: the window's labels may overlap it, and a
    // scroll or repaint under another widget costs a repaint of that widget too.
    const QRect text(0, 0, viewport()->width(), viewport()->height() - kMargin);
    const int bottomRows = added + heightOf(piecesOf(m_lines.count() - 1).back());
    if (bottomRows >= text.height()) {
        viewport()->update();
        return;
    }
    viewport()->scroll(0, -added, text);
    // The rows that came in, and the empty last line they pushed down.
    viewport()->update(0, text.bottom() + 1 - bottomRows, text.width(), bottomRows);
}

bool MemoEdit::showsWhatWasPainted()
{
    // A selection or a caret inside the text would move with its line.
    if (hasSelection() || (m_caret != endPosition() && hasFocus()))
        return false;
    layOutScreen();
    return std::equal(m_shown.begin(), m_shown.end(), m_painted.begin(), m_painted.end(),
                      [](const Shown &s, const auto &painted) {
                          return s.layout == painted.first && s.y == painted.second;
                      });
}

QString MemoEdit::text() const
{
    return m_lines.joined(kLineEnd);
}

void MemoEdit::forEachPiece(const std::function<void(QStringView)> &sink) const
{
    m_lines.forEachPiece(kLineEnd, sink);
}

QString MemoEdit::displayText() const
{
    QString out;
    for (qsizetype i = 0; i < m_lines.count(); ++i) {
        if (i > 0)
            out += u'\n';
        const QStringView line = m_lines.line(i);
        for (qsizetype j = 0; j < line.size(); ++j) {
            if (crLfAt(line, j)) {
                out += u'\n';
                ++j;
            } else {
                out += shownAs(line[j]);
            }
        }
    }
    return out;
}

void MemoEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->update();
}

void MemoEdit::setSelection(Position anchor, Position caret)
{
    m_anchor = clamp(anchor);
    m_caret = clamp(caret);
    ensureCaretShown();
    viewport()->update();
}

void MemoEdit::moveCaretToEnd()
{
    setSelection(endPosition(), endPosition());
}

QString MemoEdit::selectedText() const
{
    const Position from = std::min(m_anchor, m_caret);
    const Position to = std::max(m_anchor, m_caret);
    if (from.line == to.line)
        return m_lines.line(from.line).mid(from.column, to.column - from.column).toString();
    QString out = m_lines.line(from.line).mid(from.column).toString();
    for (qsizetype i = from.line + 1; i < to.line; ++i)
        out += kLineEnd + m_lines.line(i).toString();
    out += kLineEnd + m_lines.line(to.line).left(to.column).toString();
    return out;
}

MemoEdit::Position MemoEdit::endPosition() const
{
    const qsizetype last = m_lines.count() - 1;
    return {last, m_lines.line(last).size()};
}

MemoEdit::Position MemoEdit::clamp(Position p) const
{
    p.line = std::clamp<qsizetype>(p.line, 0, m_lines.count() - 1);
    const QStringView line = m_lines.line(p.line);
    p.column = std::clamp<qsizetype>(p.column, 0, line.size());
    // Never between the two halves of a CR LF or of a surrogate pair.
    if (p.column > 0 && p.column < line.size() &&
        ((line[p.column] == u'\n' && line[p.column - 1] == u'\r') ||
         (line[p.column].isLowSurrogate() && line[p.column - 1].isHighSurrogate())))
        --p.column;
    return p;
}

// --- layout --------------------------------------------------------------------------------

std::vector<MemoEdit::Piece> MemoEdit::piecesOf(qsizetype lineIndex) const
{
    const QStringView line = m_lines.line(lineIndex);
    // A line of megabytes is cut once, not at every look: a stored line never changes in
    // place, so where its characters sit identifies it.
    const bool long_ = line.size() > kPieceLength;
    if (long_ && m_cutLine == lineIndex && m_cutText == line.utf16() && m_cutLength == line.size())
        return m_cut;
    std::vector<Piece> pieces;
    auto addParagraph = [&](qsizetype start, qsizetype end) {
        do {
            qsizetype sliceEnd = std::min(end, start + kPieceLength);
            if (sliceEnd < end && line[sliceEnd].isLowSurrogate())
                ++sliceEnd;
            pieces.push_back({lineIndex, start, sliceEnd});
            start = sliceEnd;
        } while (start < end);
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (crLfAt(line, i)) {
            addParagraph(start, i);
            start = ++i + 1;
        }
    }
    addParagraph(start, line.size());
    if (long_) {
        m_cutLine = lineIndex;
        m_cutText = line.utf16();
        m_cutLength = line.size();
        m_cut = pieces;
    }
    return pieces;
}

// Layouts are kept by the text they show: a scale repeats its readings, and the log lines of
// one second differ in nothing, so most lines are drawn from a layout made for an earlier one.
std::shared_ptr<QTextLayout> MemoEdit::layoutOf(const Piece &piece)
{
    const QString text = shown(m_lines.line(piece.line).mid(piece.start, piece.end - piece.start));
    if (const auto found = m_layouts.constFind(text); found != m_layouts.cend())
        return found.value();
    auto layout = std::make_shared<QTextLayout>(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const qreal width = std::max(1, viewport()->width() - 2 * kMargin);
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    if (m_layouts.size() >= kCachedLayouts)
        m_layouts.clear();
    m_layouts.insert(text, layout);
    return layout;
}

int MemoEdit::heightOf(const Piece &piece)
{
    return heightOf(*layoutOf(piece));
}

int MemoEdit::heightOf(const QTextLayout &layout)
{
    return qCeil(layout.boundingRect().height());
}

void MemoEdit::layOutScreen()
{
    if (m_shownValid)
        return;
    m_shown.clear();
    const int height = viewport()->height() - 2 * kMargin;
    if (m_following) {
        int total = 0;
        for (qsizetype line = m_lines.count() - 1; line >= 0 && total < height; --line) {
            const std::vector<Piece> pieces = piecesOf(line);
            for (auto it = pieces.rbegin(); it != pieces.rend() && total < height; ++it) {
                auto layout = layoutOf(*it);
                total += heightOf(*layout);
                m_shown.push_back({*it, std::move(layout), 0});
            }
        }
        std::reverse(m_shown.begin(), m_shown.end());
        m_bottomAligned = total >= height;
        int y = kMargin + std::min(0, height - total);
        for (Shown &s : m_shown) {
            s.y = y;
            y += heightOf(*s.layout);
        }
    } else {
        m_bottomAligned = false;
        Piece piece = m_top;
        auto layout = layoutOf(piece);
        int y = kMargin - int(layout->lineAt(std::min(m_topRow, layout->lineCount() - 1)).y());
        while (y < kMargin + height) {
            m_shown.push_back({piece, layout, y});
            y += heightOf(*layout);
            std::vector<Piece> pieces = piecesOf(piece.line);
            auto next = std::find_if(pieces.begin(), pieces.end(),
                                     [&](const Piece &p) { return p.start > piece.start; });
            if (next != pieces.end()) {
                piece = *next;
            } else if (piece.line + 1 < m_lines.count()) {
                piece = piecesOf(piece.line + 1).front();
            } else {
                break;
            }
            layout = layoutOf(piece);
        }
    }
    m_shownValid = true;
}

void MemoEdit::contentChanged()
{
    m_pendingScroll = 0;
    m_shownValid = false;
    viewport()->update();
}

// Moves the view by whole rows; scrolling past the end follows the end again.
void MemoEdit::scrollRows(int rows)
{
    layOutScreen();
    if (m_shown.empty())
        return;
    if (m_following) {
        // The first row shown whole becomes the top; one cut by the edge stays above it.
        m_top = m_shown.front().piece;
        m_topRow = 0;
        bool found = false;
        for (const Shown &s : m_shown) {
            for (int row = 0; row < s.layout->lineCount() && !found; ++row) {
                if (s.y + s.layout->lineAt(row).y() >= kMargin - 1) {
                    m_top = s.piece;
                    m_topRow = row;
                    found = true;
                }
            }
            if (found)
                break;
        }
        m_following = false;
    }
    for (; rows < 0; ++rows) {
        if (m_topRow > 0) {
            --m_topRow;
            continue;
        }
        std::vector<Piece> pieces = piecesOf(m_top.line);
        auto it = std::find_if(pieces.rbegin(), pieces.rend(),
                               [&](const Piece &p) { return p.start < m_top.start; });
        if (it != pieces.rend())
            m_top = *it;
        else if (m_top.line > 0)
            m_top = piecesOf(m_top.line - 1).back();
        else
            break;
        m_topRow = layoutOf(m_top)->lineCount() - 1;
    }
    for (; rows > 0; --rows) {
        if (m_topRow + 1 < layoutOf(m_top)->lineCount()) {
            ++m_topRow;
            continue;
        }
        std::vector<Piece> pieces = piecesOf(m_top.line);
        auto it = std::find_if(pieces.begin(), pieces.end(),
                               [&](const Piece &p) { return p.start > m_top.start; });
        if (it != pieces.end())
            m_top = *it;
        else if (m_top.line + 1 < m_lines.count())
            m_top = piecesOf(m_top.line + 1).front();
        else
            break;
        m_topRow = 0;
    }
    m_shownValid = false;
    layOutScreen();
    // Nothing below the last row: that is the end, followed from now on.
    const Shown &last = m_shown.back();
    if (last.piece.line == m_lines.count() - 1 &&
        last.piece.end == m_lines.line(last.piece.line).size() &&
        last.y + heightOf(last.piece) <= viewport()->height() - kMargin) {
        m_following = true;
        m_shownValid = false;
    }
    viewport()->update();
}

MemoEdit::Position MemoEdit::positionAt(QPoint point)
{
    layOutScreen();
    for (const Shown &s : m_shown) {
        for (int i = 0; i < s.layout->lineCount(); ++i) {
            const QTextLine row = s.layout->lineAt(i);
            if (point.y() < s.y + row.y() + row.height() ||
                (&s == &m_shown.back() && i + 1 == s.layout->lineCount())) {
                const int column = row.xToCursor(point.x() - kMargin);
                return clamp({s.piece.line, s.piece.start + column});
            }
        }
    }
    return endPosition();
}

void MemoEdit::ensureCaretShown()
{
    if (m_caret == endPosition()) {
        m_following = true;
        m_shownValid = false;
        return;
    }
    layOutScreen();
    const int bottom = viewport()->height() - kMargin;
    for (const Shown &s : m_shown) {
        if (s.piece.line != m_caret.line || m_caret.column < s.piece.start ||
            m_caret.column > s.piece.end)
            continue;
        const QTextLine row = s.layout->lineForTextPosition(int(m_caret.column - s.piece.start));
        if (row.isValid() && s.y + row.y() >= 0 && s.y + row.y() + row.height() <= bottom + kMargin)
            return;
    }
    // A caret above the view brings its row to the top; one below, to the bottom: the view
    // moves no further than it must.
    const bool above =
        !m_shown.empty() && Position{m_caret.line, m_caret.column} <
                                Position{m_shown.front().piece.line, m_shown.front().piece.end};
    for (const Piece &piece : piecesOf(m_caret.line)) {
        if (m_caret.column >= piece.start && m_caret.column <= piece.end) {
            m_top = piece;
            const QTextLine row =
                layoutOf(piece)->lineForTextPosition(int(m_caret.column - piece.start));
            m_topRow = row.isValid() ? row.lineNumber() : 0;
            break;
        }
    }
    m_following = false;
    m_shownValid = false;
    if (above) {
        viewport()->update();
        return;
    }
    const int rowHeight = std::max(1, fontMetrics().lineSpacing());
    scrollRows(-std::max(0, (bottom - kMargin) / rowHeight - 1));
}

// --- painting ------------------------------------------------------------------------------

void MemoEdit::paintEvent(QPaintEvent *event)
{
    layOutScreen();
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const Position from = std::min(m_anchor, m_caret);
    const Position to = std::max(m_anchor, m_caret);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const bool showCaret = hasFocus() && !m_readOnly;
    const QRect dirty = event->rect();
    m_painted.clear();
    for (const Shown &s : m_shown)
        m_painted.emplace_back(s.layout, s.y);
    for (const Shown &s : m_shown) {
        if (s.y > dirty.bottom() || s.y + heightOf(*s.layout) < dirty.top())
            continue;
        QList<QTextLayout::FormatRange> selections;
        if (hasSelection() && from.line <= s.piece.line && s.piece.line <= to.line) {
            const qsizetype start =
                from.line == s.piece.line ? std::max(from.column, s.piece.start) : s.piece.start;
            const qsizetype end =
                to.line == s.piece.line ? std::min(to.column, s.piece.end) : s.piece.end;
            if (end > start)
                selections.append({int(start - s.piece.start), int(end - start), selected});
        }
        const QPointF origin(kMargin, s.y);
        s.layout->draw(&painter, origin, selections);
        if (showCaret && m_caret.line == s.piece.line && m_caret.column >= s.piece.start &&
            (m_caret.column < s.piece.end ||
             (m_caret.column == s.piece.end && (s.piece.end == m_lines.line(s.piece.line).size() ||
                                                crLfAt(m_lines.line(s.piece.line), s.piece.end)))))
            s.layout->drawCursor(&painter, origin, int(m_caret.column - s.piece.start));
    }
}

void MemoEdit::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_layouts.clear();
    contentChanged();
}

void MemoEdit::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_layouts.clear();
        contentChanged();
    }
}

void MemoEdit::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void MemoEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// --- editing -------------------------------------------------------------------------------

void MemoEdit::insertText(const QString &text)
{
    removeSelection();
    QStringList parts = text.split(kLineEnd);
    // Typed or pasted line breaks make lines of their own, whichever break it was.
    QStringList lines;
    for (const QString &part : parts)
        lines += part.split(u'\n');
    const QStringView current = m_lines.line(m_caret.line);
    const QString after = current.mid(m_caret.column).toString();
    const QString before = current.left(m_caret.column).toString();
    if (lines.size() == 1) {
        m_lines.replace(m_caret.line, before + lines.first() + after);
        m_caret.column += lines.first().size();
    } else {
        m_lines.replace(m_caret.line, before + lines.first());
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            m_lines.insert(m_caret.line + i, lines[i]);
        m_lines.insert(m_caret.line + lines.size() - 1, lines.last() + after);
        m_caret = {m_caret.line + lines.size() - 1, lines.last().size()};
    }
    m_anchor = m_caret;
    contentChanged();
    ensureCaretShown();
}

void MemoEdit::removeSelection()
{
    if (!hasSelection())
        return;
    removeRange(std::min(m_anchor, m_caret), std::max(m_anchor, m_caret));
}

void MemoEdit::removeRange(Position from, Position to)
{
    const QString joined = m_lines.line(from.line).left(from.column).toString() +
                           m_lines.line(to.line).mid(to.column).toString();
    m_lines.replace(from.line, joined);
    for (qsizetype i = to.line; i > from.line; --i)
        m_lines.remove(from.line + 1);
    m_caret = m_anchor = from;
    contentChanged();
    ensureCaretShown();
}

void MemoEdit::moveCaret(Position to, bool select)
{
    m_caret = clamp(to);
    if (!select)
        m_anchor = m_caret;
    ensureCaretShown();
    viewport()->update();
}

MemoEdit::Position MemoEdit::verticalMove(int rows)
{
    layOutScreen();
    Position p = m_caret;
    // The caret's x on its row, kept while moving between rows.
    auto rowOf = [&](Position at, Piece &piece) {
        for (const Piece &candidate : piecesOf(at.line))
            if (at.column >= candidate.start && at.column <= candidate.end) {
                piece = candidate;
                return layoutOf(candidate)->lineForTextPosition(int(at.column - candidate.start));
            }
        piece = piecesOf(at.line).back();
        return layoutOf(piece)->lineAt(0);
    };
    Piece piece{};
    QTextLine row = rowOf(p, piece);
    const qreal x = row.isValid() ? row.cursorToX(int(p.column - piece.start)) : 0;
    for (; rows != 0; rows += rows > 0 ? -1 : 1) {
        int number = row.lineNumber() + (rows > 0 ? 1 : -1);
        auto layout = layoutOf(piece);
        if (number < 0 || number >= layout->lineCount()) {
            std::vector<Piece> pieces = piecesOf(piece.line);
            auto it = std::find_if(pieces.begin(), pieces.end(),
                                   [&](const Piece &c) { return c.start == piece.start; });
            const qsizetype index = it - pieces.begin() + (rows > 0 ? 1 : -1);
            if (index >= 0 && index < qsizetype(pieces.size()))
                piece = pieces[size_t(index)];
            else if (rows > 0 && piece.line + 1 < m_lines.count())
                piece = piecesOf(piece.line + 1).front();
            else if (rows < 0 && piece.line > 0)
                piece = piecesOf(piece.line - 1).back();
            else
                break;
            layout = layoutOf(piece);
            number = rows > 0 ? 0 : layout->lineCount() - 1;
        }
        row = layout->lineAt(number);
        p = {piece.line, piece.start + row.xToCursor(x)};
    }
    return p;
}

MemoEdit::Position MemoEdit::wordStart(Position at) const
{
    const QStringView line = m_lines.line(at.line);
    if (at.column == 0)
        return at.line > 0 ? Position{at.line - 1, m_lines.line(at.line - 1).size()} : at;
    qsizetype i = at.column;
    while (i > 0 && !isWordCharacter(line[i - 1]))
        --i;
    while (i > 0 && isWordCharacter(line[i - 1]))
        --i;
    return {at.line, i};
}

MemoEdit::Position MemoEdit::wordEnd(Position at) const
{
    const QStringView line = m_lines.line(at.line);
    if (at.column == line.size())
        return at.line + 1 < m_lines.count() ? Position{at.line + 1, 0} : at;
    qsizetype i = at.column;
    while (i < line.size() && isWordCharacter(line[i]))
        ++i;
    while (i < line.size() && !isWordCharacter(line[i]))
        ++i;
    return {at.line, i};
}

void MemoEdit::copy() const
{
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    const QStringView line = m_lines.line(m_caret.line);
    auto step = [&](int direction) -> Position {
        if (direction > 0) {
            if (m_caret.column < line.size())
                return clamp(
                    {m_caret.line, m_caret.column + (crLfAt(line, m_caret.column) ||
                                                             line[m_caret.column].isHighSurrogate()
                                                         ? 2
                                                         : 1)});
            return m_caret.line + 1 < m_lines.count() ? Position{m_caret.line + 1, 0} : m_caret;
        }
        if (m_caret.column > 0)
            return clamp({m_caret.line, m_caret.column - 1});
        return m_caret.line > 0 ? Position{m_caret.line - 1, m_lines.line(m_caret.line - 1).size()}
                                : m_caret;
    };
    const int pageRows =
        std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()) - 1);
    struct Move {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        std::function<Position()> to;
    };
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, [&] { return step(1); }},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
         [&] { return step(-1); }},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord,
         [&] { return wordEnd(m_caret); }},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
         [&] { return wordStart(m_caret); }},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine,
         [&] {
             return Position{m_caret.line, 0};
         }},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine,
         [&] {
             return Position{m_caret.line, line.size()};
         }},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
         [] {
             return Position{0, 0};
         }},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
         [&] { return endPosition(); }},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine,
         [&] { return verticalMove(1); }},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine,
         [&] { return verticalMove(-1); }},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage,
         [&] { return verticalMove(pageRows); }},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage,
         [&] { return verticalMove(-pageRows); }},
    };
    for (const Move &m : moves) {
        if (event->matches(m.move) || event->matches(m.select)) {
            moveCaret(m.to(), event->matches(m.select));
            return;
        }
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_anchor = {0, 0};
        moveCaret(endPosition(), true);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (m_readOnly) {
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        copy();
        removeSelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        insertText(QApplication::clipboard()->text());
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        insertText(QStringLiteral("\n"));
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (!hasSelection())
            m_anchor = step(event->key() == Qt::Key_Backspace ? -1 : 1);
        removeSelection();
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7F;
    });
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        insertText(typed);
        return;
    }
    event->ignore();
}

void MemoEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!m_readOnly && !event->commitString().isEmpty())
        insertText(event->commitString());
    event->accept();
}

void MemoEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        QMenu menu(this);
        auto add = [&](const char *text, bool enabled, std::function<void()> action) {
            QAction *a = menu.addAction(QCoreApplication::translate("QWidgetTextControl", text));
            a->setEnabled(enabled);
            connect(a, &QAction::triggered, this, action);
        };
        add("Cu&t", hasSelection() && !m_readOnly, [this] {
            copy();
            removeSelection();
        });
        add("&Copy", hasSelection(), [this] { copy(); });
        add("&Paste", !m_readOnly && !QApplication::clipboard()->text().isEmpty(),
            [this] { insertText(QApplication::clipboard()->text()); });
        menu.addSeparator();
        add("Select All", true, [this] {
            m_anchor = {0, 0};
            moveCaret(endPosition(), true);
        });
        menu.exec(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    moveCaret(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void MemoEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        moveCaret(positionAt(event->position().toPoint()), true);
}

void MemoEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Position at = positionAt(event->position().toPoint());
    const QStringView line = m_lines.line(at.line);
    qsizetype start = at.column;
    qsizetype end = at.column;
    while (start > 0 && isWordCharacter(line[start - 1]))
        --start;
    while (end < line.size() && isWordCharacter(line[end]))
        ++end;
    m_anchor = {at.line, start};
    moveCaret({at.line, end}, true);
}

void MemoEdit::wheelEvent(QWheelEvent *event)
{
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        scrollRows(-notches * QApplication::wheelScrollLines());
    event->accept();
}
