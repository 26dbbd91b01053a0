#pragma once

#include "MemoDocument.h"

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTextLayout;

// How the document's lines are cut and laid out for the screen. A line of the document is laid
// out a piece at a time: a paragraph between CR LFs, or a slice of a very long one, so a line of
// megabytes never has to be laid out whole. Layouts are kept by the text they show.
class MemoLayout {
public:
    struct Piece {
        qsizetype line = 0;
        qsizetype start = 0;
        qsizetype end = 0; // the CR LF that ends a paragraph is not in it
        friend bool operator==(const Piece &a, const Piece &b)
        {
            return a.line == b.line && a.start == b.start && a.end == b.end;
        }
    };

    explicit MemoLayout(const MemoDocument &document) : m_document(document) {}

    // Both drop every layout made for the old font or width.
    void setFont(const QFont &font);
    void setWidth(qreal width);

    std::vector<Piece> piecesOf(qsizetype line) const;
    std::optional<Piece> next(const Piece &piece) const;
    std::optional<Piece> previous(const Piece &piece) const;
    // The piece that holds the position; at a CR LF, the one it ends.
    Piece pieceAt(MemoDocument::Position at) const;
    bool holds(const Piece &piece, MemoDocument::Position at) const;

    std::shared_ptr<QTextLayout> layoutOf(const Piece &piece);
    int heightOf(const Piece &piece);
    static int heightOf(const QTextLayout &layout);

private:
    const MemoDocument &m_document;
    QFont m_font;
    qreal m_width = 1;
    // The pieces of the last long line looked at.
    mutable qsizetype m_cutLine = -1;
    mutable quint64 m_cutRevision = 0;
    mutable qsizetype m_cutLength = 0;
    mutable std::vector<Piece> m_cut;
    QHash<QString, std::shared_ptr<QTextLayout>> m_layouts;
};
