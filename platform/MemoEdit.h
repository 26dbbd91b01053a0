#pragma once

#include <QPlainTextEdit>
#include <QString>

// A multi-line text box that keeps every character it is given. Lines are stored with
// CR LF; a CR LF inside a line is a line break on screen, and characters a text document
// cannot hold as they are (a lone CR or LF, NUL and the other control characters) are
// shown as visible symbols and given back unchanged by text().
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent = nullptr);

    // Adds the line and CR LF at the very end, wherever the caret is. A last line that the
    // operator typed without Enter is ended first, so the two never run together.
    void appendLine(const QString &line);
    // The whole text, each line ended by CR LF, exactly as given or typed.
    QString text() const;
};
