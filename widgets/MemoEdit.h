#pragma once

#include "LineStore.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTextLayout;

// A multi-line text box that keeps every character it is given, for a whole shift of
// readings. Lines are stored packed and only the lines on screen are laid out, so appending
// costs the same at the millionth line as at the first, and a line of megabytes is laid out in
// pieces instead of as one paragraph. A CR LF inside a line is a line break on screen; other
// control characters show as their control pictures; text() gives everything back exactly.
// The operator can type, select and copy as in any text box.
class MemoEdit : public QAbstractScrollArea {
    Q_OBJECT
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

    explicit MemoEdit(QWidget *parent = nullptr);
    ~MemoEdit() override;

    // Adds the line and CR LF at the very end, wherever the caret is. A last line that the
    // operator typed without Enter is ended first, so the two never run together.
    void appendLine(const QString &line);
    // The line is line followed by suffix; neither is copied on the way.
    void appendLine(QStringView line, QStringView suffix);
    // The whole text, each line ended by CR LF, exactly as given or typed.
    QString text() const;
    // text() without building it: for writing a list of any length in blocks.
    void forEachPiece(const std::function<void(QStringView)> &sink) const;
    // What the box shows: line breaks as "\n", control characters as their pictures.
    QString displayText() const;

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    Position caret() const { return m_caret; }
    void setSelection(Position anchor, Position caret);
    void moveCaretToEnd();
    QString selectedText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A stretch of one line laid out on its own: a paragraph between CR LFs, or a slice of a
    // very long one.
    struct Piece {
        qsizetype line;
        qsizetype start;
        qsizetype end; // the CR LF that ends a paragraph is not in it
    };
    struct Shown {
        Piece piece;
        std::shared_ptr<QTextLayout> layout;
        int y;
    };

    std::vector<Piece> piecesOf(qsizetype line) const;
    std::shared_ptr<QTextLayout> layoutOf(const Piece &piece);
    int heightOf(const Piece &piece);
    static int heightOf(const QTextLayout &layout);
    void layOutScreen();
    Position positionAt(QPoint point);
    void ensureCaretShown();
    void scrollRows(int rows);
    void contentChanged();
    void scrollPending();
    bool showsWhatWasPainted();
    void watchPaints();

    void insertText(const QString &text);
    void removeSelection();
    void removeRange(Position from, Position to);
    void moveCaret(Position to, bool select);
    Position verticalMove(int rows);
    Position wordStart(Position at) const;
    Position wordEnd(Position at) const;
    Position clamp(Position p) const;
    Position endPosition() const;
    bool hasSelection() const { return m_anchor != m_caret; }
    void copy() const;

    LineStore m_lines;
    Position m_caret;
    Position m_anchor;
    bool m_readOnly = false;
    // Shown from the end, as long as nothing scrolled away from it; else from m_top.
    bool m_following = true;
    Piece m_top{0, 0, 0};
    int m_topRow = 0;
    std::vector<Shown> m_shown;
    bool m_shownValid = false;
    bool m_bottomAligned = false; // the end fills the view to its bottom edge
    int m_pendingScroll = 0;      // pixels the text has moved up since the last paint
    // What the last paint drew, row by row: a layout stands for its text.
    std::vector<std::pair<std::shared_ptr<QTextLayout>, int>> m_painted;
    bool m_watchingPaint = false;
    // The pieces of the last long line looked at.
    mutable qsizetype m_cutLine = -1;
    mutable const char16_t *m_cutText = nullptr;
    mutable qsizetype m_cutLength = 0;
    mutable std::vector<Piece> m_cut;
    // Layouts by the text they show; emptied when the width or the font changes.
    QHash<QString, std::shared_ptr<QTextLayout>> m_layouts;
};
