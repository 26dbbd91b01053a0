#include "MemoEdit.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr int kRawCharProperty = QTextFormat::UserProperty + 1;
const QString kLineEnd = QStringLiteral("\r\n");

// Characters a text document would turn into paragraph breaks or show as nothing.
bool needsSymbol(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == 0x7F || u == QChar::ParagraphSeparator || u == 0xFDD0 ||
           u == 0xFDD1;
}

QChar symbolFor(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20)
        return QChar(char16_t(0x2400 + u)); // Unicode control pictures
    if (u == 0x7F)
        return QChar(char16_t(0x2421));
    return QChar(QChar::ReplacementCharacter);
}

void insertEncoded(QTextCursor &cursor, const QString &text)
{
    const QTextCharFormat plain;
    qsizetype runStart = 0;
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            cursor.insertText(text.mid(runStart, end - runStart), plain);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            flush(i);
            cursor.insertBlock(QTextBlockFormat(), plain);
            runStart = ++i + 1;
        } else if (needsSymbol(c)) {
            flush(i);
            QTextCharFormat raw;
            raw.setProperty(kRawCharProperty, int(c.unicode()));
            cursor.insertText(QString(symbolFor(c)), raw);
            runStart = i + 1;
        }
    }
    flush(text.size());
}

QString decodedBlock(const QTextBlock &block)
{
    QString out;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QString text = fragment.text();
        const QTextCharFormat format = fragment.charFormat();
        if (!format.hasProperty(kRawCharProperty)) {
            out += text;
            continue;
        }
        // Typed text next to a symbol inherits its format; only the symbol itself is raw.
        const QChar raw(char16_t(format.intProperty(kRawCharProperty)));
        for (QChar c : text)
            out += c == symbolFor(raw) ? raw : c;
    }
    return out;
}

} // namespace

MemoEdit::MemoEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // An undo history of every appended reading would grow for a whole shift.
    setUndoRedoEnabled(false);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void MemoEdit::appendLine(const QString &line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // One edit: the document lays the new text out once, not after every piece.
    cursor.beginEditBlock();
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    insertEncoded(cursor, line);
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.endEditBlock();
    // The newest line is the one the operator is watching for.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QString MemoEdit::text() const
{
    QString out;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        out += decodedBlock(block);
        if (block.next().isValid())
            out += kLineEnd;
    }
    return out;
}
