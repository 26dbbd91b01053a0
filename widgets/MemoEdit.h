#pragma once

#include "MemoDocument.h"
#include "MemoLayout.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTextLayout;
class RepaintThrottle;

// A multi-line text box that keeps every character it is given, for a whole shift of
// readings. Only the lines on screen are laid out, so appending costs the same at the
// millionth line as at the first. A CR LF inside a line is a line break on screen; other
// control characters show as their control pictures; text() gives everything back exactly.
// The operator can type, select, copy, paste, undo and scroll back as in any text box; new
// lines are followed while the view is at the end.
class QAction;

class MemoEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Position = MemoDocument::Position;

    explicit MemoEdit(QWidget *parent = nullptr);
    ~MemoEdit() override;

    // Adds the line and CR LF at the very end, wherever the caret is. A last line that the
    // operator typed without Enter is ended first, so the two never run together.
    void appendLine(const QString &line);
    // The line is line followed by suffix; neither is copied on the way.
    void appendLine(QStringView line, QStringView suffix);
    // Offered after the text box's own entries in its context menu.
    void addMenuAction(QAction *action) { m_menuActions.append(action); }
    // The whole text, each line ended by CR LF, exactly as given or typed.
    QString text() const { return m_document.text(); }
    // text() without building it: for writing a list of any length in blocks.
    void forEachPiece(const std::function<void(QStringView)> &sink) const
    {
        m_document.forEachPiece(sink);
    }
    // What the box shows: line breaks as "\n", control characters as their pictures.
    QString displayText() const { return m_document.shownText(0, m_document.shownLength()); }
    const MemoDocument &document() const { return m_document; }

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    Position caret() const { return m_document.caret(); }
    void setSelection(Position anchor, Position caret);
    void moveCaretToEnd();
    QString selectedText() const { return m_document.selectedText(); }
    // The operator's edit from elsewhere (a screen reader's): undone like typing.
    void replace(Position from, Position to, const QString &text);

    // Where the character at a position is drawn, in the viewport; empty when off screen.
    QRect characterRect(Position at);
    // The position drawn at a point of the viewport, when text is drawn there.
    std::optional<Position> positionAtPoint(QPoint point);
    // Scrolls as little as needed for the position to be on screen; the caret stays.
    void showPosition(Position at);

    // The window repaints through the throttle: lines that come in between two paints move
    // what is on screen up once, just before the paint, instead of each drawing it all anew.
    void scrollBeforePaintsOf(RepaintThrottle *throttle);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    using Piece = MemoLayout::Piece;
    QList<QAction *> m_menuActions;
    struct Shown {
        Piece piece;
        std::shared_ptr<QTextLayout> layout;
        int y;
    };

    // The screen
    void layOutScreen();
    void contentChanged();
    void scrollRows(int rows);
    void scrollPending();
    bool showsWhatWasPainted();
    void ensureCaretShown();
    Position positionAt(QPoint point);
    Position verticalMove(int rows);
    void dragScroll();

    // The document
    void moveCaret(Position to, bool select);
    void selectRange(MemoDocument::Range range);
    void selectAll();
    void insertText(const QString &text, bool typed = false);
    void removeSelection();
    void undo();
    void redo();
    void edited(const MemoDocument::Edit &edit);
    void caretMoved();
    void copy() const;
    void setPrimarySelection() const;
    void pastePrimarySelection(QPoint at);

    MemoDocument m_document;
    MemoLayout m_layout;
    bool m_readOnly = false;
    // Shown from the end, as long as nothing scrolled away from it; else from m_top.
    bool m_following = true;
    Piece m_top;
    int m_topRow = 0;
    std::vector<Shown> m_shown;
    bool m_shownValid = false;
    bool m_bottomAligned = false; // the end fills the view to its bottom edge
    bool m_paintsAnnounced = false;
    int m_pendingScroll = 0; // pixels the text has moved up since the last paint
    // What the last paint drew, row by row: a layout stands for its text.
    std::vector<std::pair<std::shared_ptr<QTextLayout>, int>> m_painted;
    // A selection dragged past the top or bottom edge scrolls while the button is held.
    QTimer m_dragScroll;
    QPoint m_dragPoint;
    // A press soon after a double click, where it was, selects the row.
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
};
