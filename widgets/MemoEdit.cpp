#include "MemoEdit.h"

#include "MemoAccessible.h"
#include "RepaintThrottle.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int kMargin = 4;
constexpr int kDragScrollMs = 50;

} // namespace

MemoEdit::MemoEdit(QWidget *parent) : QAbstractScrollArea(parent), m_layout(m_document)
{
    installMemoAccessible();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_layout.setFont(font());
    m_dragScroll.setInterval(kDragScrollMs);
    connect(&m_dragScroll, &QTimer::timeout, this, &MemoEdit::dragScroll);
}

MemoEdit::~MemoEdit() = default;

void MemoEdit::scrollBeforePaintsOf(RepaintThrottle *throttle)
{
    m_paintsAnnounced = true;
    connect(throttle, &RepaintThrottle::aboutToPaint, this, &MemoEdit::scrollPending);
}

void MemoEdit::appendLine(const QString &line)
{
    appendLine(line, QStringView());
}

void MemoEdit::appendLine(QStringView line, QStringView suffix)
{
    const Position caretBefore = m_document.caret();
    const bool typedLineEnded = !m_document.line(m_document.lineCount() - 1).isEmpty();
    const Position start = m_document.appendLine(line, suffix);
    if (QAccessible::isActive()) {
        // A typed last line ended first: its line break comes in with the new line.
        const qsizetype at = m_document.shownOffset(start) - (typedLineEnded ? 1 : 0);
        QAccessibleTextInsertEvent inserted(this, int(at),
                                            m_document.shownText(at, m_document.shownLength()));
        QAccessible::updateAccessibility(&inserted);
        if (m_document.caret() != caretBefore) {
            QAccessibleTextCursorEvent moved(this, int(m_document.shownOffset(caret())));
            QAccessible::updateAccessibility(&moved);
        }
    }
    m_shownValid = false;
    // Lines added at the end of a view that ends at its bottom edge keep it so; a view
    // scrolled back stays where the operator put it.
    const bool scrollsUp =
        m_paintsAnnounced && m_following && m_bottomAligned && !typedLineEnded && isVisible();
    if (!scrollsUp) {
        m_pendingScroll = 0;
        viewport()->update();
        return;
    }
    // What is on screen moves up by the new line's height and only the bottom is drawn anew.
    // The move is made once, just before the window paints, for all lines added meanwhile.
    if (m_pendingScroll == 0)
        // Nothing else may change on screen: ask for the paint the move needs.
        QCoreApplication::postEvent(window(), new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    // A line taller than the view replaces the whole view: its height beyond that is not
    // needed, and measuring a line of megabytes piece by piece would hold the window up.
    for (const Piece &piece : m_layout.piecesOf(start.line)) {
        if (m_pendingScroll > viewport()->height())
            break;
        m_pendingScroll += m_layout.heightOf(piece);
    }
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
    const int bottomRows =
        added + m_layout.heightOf(m_layout.piecesOf(m_document.lineCount() - 1).back());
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
    if (m_document.hasSelection() || (caret() != m_document.end() && hasFocus()))
        return false;
    layOutScreen();
    return std::equal(m_shown.begin(), m_shown.end(), m_painted.begin(), m_painted.end(),
                      [](const Shown &s, const auto &painted) {
                          return s.layout == painted.first && s.y == painted.second;
                      });
}

void MemoEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    QAccessible::State changed;
    changed.readOnly = true;
    changed.editable = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    viewport()->update();
}

void MemoEdit::setSelection(Position anchor, Position caret)
{
    m_document.setSelection(anchor, caret);
    caretMoved();
}

void MemoEdit::moveCaretToEnd()
{
    setSelection(m_document.end(), m_document.end());
}

void MemoEdit::replace(Position from, Position to, const QString &text)
{
    if (m_readOnly)
        return;
    m_document.setSelection(from, to);
    insertText(text);
}

// --- the screen ----------------------------------------------------------------------------

void MemoEdit::layOutScreen()
{
    if (m_shownValid)
        return;
    m_shown.clear();
    const int height = viewport()->height() - 2 * kMargin;
    if (m_following) {
        int total = 0;
        for (qsizetype line = m_document.lineCount() - 1; line >= 0 && total < height; --line) {
            const std::vector<Piece> pieces = m_layout.piecesOf(line);
            for (auto it = pieces.rbegin(); it != pieces.rend() && total < height; ++it) {
                auto layout = m_layout.layoutOf(*it);
                total += MemoLayout::heightOf(*layout);
                m_shown.push_back({*it, std::move(layout), 0});
            }
        }
        std::reverse(m_shown.begin(), m_shown.end());
        m_bottomAligned = total >= height;
        int y = kMargin + std::min(0, height - total);
        for (Shown &s : m_shown) {
            s.y = y;
            y += MemoLayout::heightOf(*s.layout);
        }
    } else {
        m_bottomAligned = false;
        // The top piece again as the line now stands: an edit may have changed it.
        m_top = m_layout.pieceAt(m_document.clamp({m_top.line, m_top.start}));
        std::optional<Piece> piece = m_top;
        auto layout = m_layout.layoutOf(*piece);
        m_topRow = std::min(m_topRow, layout->lineCount() - 1);
        int y = kMargin - int(layout->lineAt(std::max(0, m_topRow)).y());
        while (piece && y < kMargin + height) {
            layout = m_layout.layoutOf(*piece);
            m_shown.push_back({*piece, layout, y});
            y += MemoLayout::heightOf(*layout);
            piece = m_layout.next(*piece);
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
        const std::optional<Piece> previous = m_layout.previous(m_top);
        if (!previous)
            break;
        m_top = *previous;
        m_topRow = m_layout.layoutOf(m_top)->lineCount() - 1;
    }
    for (; rows > 0; --rows) {
        if (m_topRow + 1 < m_layout.layoutOf(m_top)->lineCount()) {
            ++m_topRow;
            continue;
        }
        const std::optional<Piece> next = m_layout.next(m_top);
        if (!next)
            break;
        m_top = *next;
        m_topRow = 0;
    }
    m_shownValid = false;
    layOutScreen();
    // Nothing below the last row: that is the end, followed from now on.
    const Shown &last = m_shown.back();
    if (last.piece.line == m_document.lineCount() - 1 &&
        last.piece.end == m_document.line(last.piece.line).size() &&
        last.y + m_layout.heightOf(last.piece) <= viewport()->height() - kMargin) {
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
                return m_document.clamp({s.piece.line, s.piece.start + column});
            }
        }
    }
    return m_document.end();
}

std::optional<MemoEdit::Position> MemoEdit::positionAtPoint(QPoint point)
{
    layOutScreen();
    if (m_shown.empty() || !viewport()->rect().contains(point))
        return std::nullopt;
    const Shown &last = m_shown.back();
    if (point.y() < m_shown.front().y || point.y() >= last.y + MemoLayout::heightOf(*last.layout))
        return std::nullopt;
    return positionAt(point);
}

QRect MemoEdit::characterRect(Position at)
{
    layOutScreen();
    at = m_document.clamp(at);
    for (const Shown &s : m_shown) {
        if (!m_layout.holds(s.piece, at))
            continue;
        const int column = int(at.column - s.piece.start);
        const QTextLine row = s.layout->lineForTextPosition(column);
        if (!row.isValid())
            continue;
        const qreal left = row.cursorToX(column);
        const qreal right = column < s.layout->text().size() ? row.cursorToX(column + 1) : left + 1;
        return QRectF(kMargin + std::min(left, right), s.y + row.y(),
                      std::max<qreal>(1, std::abs(right - left)), row.height())
            .toAlignedRect();
    }
    return {};
}

void MemoEdit::showPosition(Position at)
{
    at = m_document.clamp(at);
    if (at == m_document.end()) {
        m_following = true;
        contentChanged();
        return;
    }
    layOutScreen();
    const int bottom = viewport()->height() - kMargin;
    for (const Shown &s : m_shown) {
        if (!m_layout.holds(s.piece, at))
            continue;
        const QTextLine row = s.layout->lineForTextPosition(int(at.column - s.piece.start));
        if (row.isValid() && s.y + row.y() >= 0 && s.y + row.y() + row.height() <= bottom + kMargin)
            return;
    }
    // A position above the view brings its row to the top; one below, to the bottom: the
    // view moves no further than it must.
    const bool above =
        !m_shown.empty() && at < Position{m_shown.front().piece.line, m_shown.front().piece.end};
    m_top = m_layout.pieceAt(at);
    const QTextLine row =
        m_layout.layoutOf(m_top)->lineForTextPosition(int(at.column - m_top.start));
    m_topRow = row.isValid() ? row.lineNumber() : 0;
    m_following = false;
    m_shownValid = false;
    if (above) {
        viewport()->update();
        return;
    }
    const int rowHeight = std::max(1, fontMetrics().lineSpacing());
    scrollRows(-std::max(0, (bottom - kMargin) / rowHeight - 1));
}

void MemoEdit::ensureCaretShown()
{
    showPosition(caret());
}

MemoEdit::Position MemoEdit::verticalMove(int rows)
{
    // The caret's x on its row, kept while moving between rows.
    Position p = caret();
    Piece piece = m_layout.pieceAt(p);
    auto layout = m_layout.layoutOf(piece);
    QTextLine row = layout->lineForTextPosition(int(p.column - piece.start));
    if (!row.isValid())
        row = layout->lineAt(0);
    const qreal x = row.isValid() ? row.cursorToX(int(p.column - piece.start)) : 0;
    for (; rows != 0; rows += rows > 0 ? -1 : 1) {
        int number = row.lineNumber() + (rows > 0 ? 1 : -1);
        if (number < 0 || number >= layout->lineCount()) {
            const std::optional<Piece> other =
                rows > 0 ? m_layout.next(piece) : m_layout.previous(piece);
            if (!other)
                break;
            piece = *other;
            layout = m_layout.layoutOf(piece);
            number = rows > 0 ? 0 : layout->lineCount() - 1;
        }
        row = layout->lineAt(number);
        p = {piece.line, piece.start + row.xToCursor(x)};
    }
    return p;
}

// The further past the edge the pointer is, the faster the text runs, as in Qt's own boxes.
void MemoEdit::dragScroll()
{
    const int height = viewport()->height();
    if (m_dragPoint.y() >= 0 && m_dragPoint.y() < height) {
        m_dragScroll.stop();
        return;
    }
    const int past = m_dragPoint.y() < 0 ? -m_dragPoint.y() : m_dragPoint.y() - height + 1;
    const int rows = 1 + past / std::max(1, fontMetrics().lineSpacing());
    scrollRows(m_dragPoint.y() < 0 ? -rows : rows);
    const QPoint inside(m_dragPoint.x(), std::clamp(m_dragPoint.y(), 0, height - 1));
    moveCaret(positionAt(inside), true);
}

// --- painting ------------------------------------------------------------------------------

void MemoEdit::paintEvent(QPaintEvent *event)
{
    layOutScreen();
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const MemoDocument::Range selection = m_document.selection();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const bool showCaret = hasFocus() && !m_readOnly;
    const Position at = caret();
    const QRect dirty = event->rect();
    m_painted.clear();
    for (const Shown &s : m_shown)
        m_painted.emplace_back(s.layout, s.y);
    for (const Shown &s : m_shown) {
        if (s.y > dirty.bottom() || s.y + MemoLayout::heightOf(*s.layout) < dirty.top())
            continue;
        QList<QTextLayout::FormatRange> selections;
        if (m_document.hasSelection() && selection.from.line <= s.piece.line &&
            s.piece.line <= selection.to.line) {
            const qsizetype start = selection.from.line == s.piece.line
                                        ? std::max(selection.from.column, s.piece.start)
                                        : s.piece.start;
            const qsizetype end = selection.to.line == s.piece.line
                                      ? std::min(selection.to.column, s.piece.end)
                                      : s.piece.end;
            if (end > start)
                selections.append({int(start - s.piece.start), int(end - start), selected});
        }
        const QPointF origin(kMargin, s.y);
        s.layout->draw(&painter, origin, selections);
        const QStringView line = m_document.line(s.piece.line);
        if (showCaret && at.line == s.piece.line && at.column >= s.piece.start &&
            (at.column < s.piece.end ||
             (at.column == s.piece.end &&
              (s.piece.end == line.size() || MemoDocument::crLfAt(line, s.piece.end)))))
            s.layout->drawCursor(&painter, origin, int(at.column - s.piece.start));
    }
}

void MemoEdit::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_layout.setWidth(viewport()->width() - 2 * kMargin);
    contentChanged();
}

void MemoEdit::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_layout.setFont(font());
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
