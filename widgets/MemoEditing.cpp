// How a list box is edited: the operator's keys and mouse, with the habits of Qt's own text
// boxes from the key table to the primary selection of X11, and every change told to a screen
// reader.
#include "MemoEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

// Moves on the document, then caretMoved scrolls to the caret, repaints and tells a screen reader.
// The primary selection is not set here; callers set it once a selection is finished (key select,
// mouse release).
void MemoEdit::moveCaret(Position to, bool select)
{
    m_document.moveCaret(to, select);
    caretMoved();
}

// Used for double and triple clicks, so the selected word or paragraph becomes the primary
// selection right away instead of waiting for the release.
void MemoEdit::selectRange(MemoDocument::Range range)
{
    m_document.setSelection(range.from, range.to);
    caretMoved();
    setPrimarySelection();
}

void MemoEdit::selectAll()
{
    m_document.selectAll();
    caretMoved();
    setPrimarySelection();
}

// Screen readers get offsets into the shown text (what displayText gives), not document positions,
// so every position goes through shownOffset before it is reported.
void MemoEdit::caretMoved()
{
    ensureCaretShown();
    viewport()->update();
    if (!QAccessible::isActive())
        return;
    const MemoDocument::Range selection = m_document.selection();
    QAccessibleTextSelectionEvent selected(this, int(m_document.shownOffset(selection.from)),
                                           int(m_document.shownOffset(selection.to)));
    selected.setCursorPosition(int(m_document.shownOffset(caret())));
    QAccessible::updateAccessibility(&selected);
}

// typed is true only for keys and input-method commits; Enter, pastes and the middle button pass
// false.
void MemoEdit::insertText(const QString &text, bool typed)
{
    edited(m_document.insert(text, typed));
}

// With nothing selected there is no Edit to report, so Cut or Delete with an empty selection
// changes nothing.
void MemoEdit::removeSelection()
{
    if (m_document.hasSelection())
        edited(m_document.removeSelection());
}

// The document gives no Edit when there is nothing left to undo, and then nothing is repainted or
// announced.
void MemoEdit::undo()
{
    if (const auto edit = m_document.undo())
        edited(*edit);
}

void MemoEdit::redo()
{
    if (const auto edit = m_document.redo())
        edited(*edit);
}

// Every change ends here: the screen is told the content changed, the caret is brought on screen,
// and a screen reader hears the removal before the insertion, both at the same shown offset, then
// the new caret. A replacement is thus announced as a remove followed by an insert.
void MemoEdit::edited(const MemoDocument::Edit &edit)
{
    contentChanged();
    ensureCaretShown();
    if (!QAccessible::isActive())
        return;
    const int at = int(m_document.shownOffset(edit.from));
    const QString removed = MemoDocument::shownPieces(edit.removed);
    const QString inserted = MemoDocument::shownPieces(edit.inserted);
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, at, removed);
        QAccessible::updateAccessibility(&event);
    }
    if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(this, at, inserted);
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleTextCursorEvent moved(this, int(m_document.shownOffset(caret())));
    QAccessible::updateAccessibility(&moved);
}

// With nothing selected the clipboard keeps what it had.
void MemoEdit::copy() const
{
    if (m_document.hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

// X11's primary selection: what is selected can be pasted elsewhere with the middle button.
void MemoEdit::setPrimarySelection() const
{
    QClipboard *clipboard = QApplication::clipboard();
    // supportsSelection is false where the platform has no primary selection, and then nothing is
    // written.
    if (clipboard->supportsSelection() && m_document.hasSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// Read-only boxes and platforms without a primary selection ignore the middle button; an empty
// selection leaves even the caret where it was.
void MemoEdit::pastePrimarySelection(QPoint at)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (m_readOnly || !clipboard->supportsSelection())
        return;
    const QString text = clipboard->text(QClipboard::Selection);
    if (text.isEmpty())
        return;
    // The caret is set on the document alone so the text lands where the button was pressed;
    // insertText then brings the caret on screen and reports it.
    m_document.moveCaret(positionAt(at), false);
    insertText(text);
}

// Keys are tried in a fixed order: moves, Select All and Copy work even when read-only, while
// every key that edits comes after the read-only check, which ignores the key so the parent can
// handle it.
void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    const Position at = caret();
    // Rows per page, one fewer than fit, so a page move keeps one row in view: a 300 px viewport
    // with 20 px spacing gives 300 / 20 - 1 = 14. Both max(1, ...) guard a zero spacing and a
    // viewport under two rows, e.g. 30 px gives 1 rather than 0.
    const int pageRows =
        std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()) - 1);
    struct Move {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        std::function<Position()> to;
    };
    // Each move is paired with its selecting twin; targets are computed lazily from at, the caret
    // before the key, so only the matched entry's lambda runs and verticalMove is called once.
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar,
         [&] { return m_document.nextCharacter(at); }},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
         [&] { return m_document.previousCharacter(at); }},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord,
         [&] { return m_document.nextWord(at); }},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
         [&] { return m_document.previousWord(at); }},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine,
         [&] {
             return Position{at.line, 0};
         }},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine,
         [&] {
             // The end of the whole document line, after any CR LFs inside it, not the end of the
             // row on screen.
             return Position{at.line, m_document.line(at.line).size()};
         }},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
         [] {
             return Position{0, 0};
         }},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
         [&] { return m_document.end(); }},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine,
         [&] { return verticalMove(1); }},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine,
         [&] { return verticalMove(-1); }},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage,
         [&] { return verticalMove(pageRows); }},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage,
         [&] { return verticalMove(-pageRows); }},
    };
    // The first matching entry wins; matches compares the whole key combination, so Shift+Right
    // matches SelectNextChar and not MoveToNextChar.
    for (const Move &m : moves) {
        if (event->matches(m.move) || event->matches(m.select)) {
            const bool select = event->matches(m.select);
            moveCaret(m.to(), select);
            // A keyboard selection is published at once, since no mouse release follows to do it.
            if (select)
                setPrimarySelection();
            return;
        }
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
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
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    // Copy first, so the text is on the clipboard before it leaves the document.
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
        // Enter goes in as a plain line feed with typed false, like a paste.
        insertText(QStringLiteral("\n"));
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        // Without a selection, Backspace selects the character before the caret and Delete the one
        // after, so one removeSelection serves both keys and is undone as one edit.
        if (!m_document.hasSelection())
            m_document.setSelection(event->key() == Qt::Key_Backspace
                                        ? m_document.previousCharacter(at)
                                        : m_document.nextCharacter(at),
                                    at);
        removeSelection();
        return;
    }
    const QString typed = event->text();
    // Text counts as printable only when none of it is a C0 control or DEL, so Escape (0x1B) or a
    // bare Backspace character never reaches the document.
    const bool printable = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7F;
    });
    // Ctrl and Meta combinations are left to shortcuts even when they carry text.
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        insertText(typed, true);
        return;
    }
    event->ignore();
}

// Only committed text is inserted; preedit text is neither shown nor stored, and the event is
// accepted even when read-only so it is not passed on.
void MemoEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!m_readOnly && !event->commitString().isEmpty())
        insertText(event->commitString(), true);
    event->accept();
}

// The menu of Qt's own text boxes, in the toolkit's words and the user's language.
void MemoEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // Labels use the translation context of Qt's own text control, so its translations supply
    // them; an entry that cannot apply is shown disabled rather than left out.
    auto add = [&](const char *text, bool enabled, std::function<void()> action) {
        QAction *a = menu.addAction(QCoreApplication::translate("QWidgetTextControl", text));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, action);
    };
    const bool selected = m_document.hasSelection();
    if (!m_readOnly) {
        add("&Undo", m_document.canUndo(), [this] { undo(); });
        add("&Redo", m_document.canRedo(), [this] { redo(); });
        menu.addSeparator();
        add("Cu&t", selected, [this] {
            copy();
            removeSelection();
        });
    }
    add("&Copy", selected, [this] { copy(); });
    if (!m_readOnly) {
        // Whether Paste is enabled depends on the clipboard's text when the menu opens.
        add("&Paste", !QApplication::clipboard()->text().isEmpty(),
            [this] { insertText(QApplication::clipboard()->text()); });
        add("Delete", selected, [this] { removeSelection(); });
    }
    menu.addSeparator();
    add("Select All", true, [this] { selectAll(); });
    if (!m_menuActions.isEmpty()) {
        menu.addSeparator();
        // The menu lists the added actions without taking them over; they outlive it.
        menu.addActions(m_menuActions);
    }
    menu.exec(event->globalPos());
}

void MemoEdit::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        pastePrimarySelection(point);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A press is a triple click when it comes within the double-click interval of the last double
    // click and within the drag distance of where it was: with 10 px, a press 3 px right and 4 px
    // down gives 3 + 4 = 7 and selects the paragraph.
    const bool tripleClick =
        m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
        (point - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance();
    // Cleared on every press, so a fourth click starts over as a single click.
    m_sinceDoubleClick.invalidate();
    if (tripleClick) {
        selectRange(m_document.paragraphAt(positionAt(point)));
        return;
    }
    // Shift extends the selection from its anchor instead of starting a new one.
    moveCaret(positionAt(point), event->modifiers() & Qt::ShiftModifier);
}

void MemoEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_dragPoint = event->position().toPoint();
    // Past the top or bottom edge, the m_dragScroll timer takes over and keeps going while the
    // mouse stays still; back inside, it stops and the selection follows the mouse again.
    if (m_dragPoint.y() < 0 || m_dragPoint.y() >= viewport()->height()) {
        if (!m_dragScroll.isActive())
            m_dragScroll.start();
        return;
    }
    m_dragScroll.stop();
    moveCaret(positionAt(m_dragPoint), true);
}

void MemoEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The selection made by dragging becomes the primary selection only on release, not at every
    // move.
    m_dragScroll.stop();
    setPrimarySelection();
}

void MemoEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Time and place are kept for a possible triple click before the word is selected.
    m_doubleClickAt = event->position().toPoint();
    m_sinceDoubleClick.start();
    selectRange(m_document.wordAt(positionAt(m_doubleClickAt)));
}

void MemoEdit::wheelEvent(QWheelEvent *event)
{
    // Each 120 units of angleDelta is one notch; smaller deltas are dropped by the integer
    // division, so 60 gives 0 notches. With 3 lines per notch, -240 gives scrollRows(6), and the
    // event is accepted either way.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        scrollRows(-notches * QApplication::wheelScrollLines());
    event->accept();
}
