#include "MemoLayout.h"

#include <QTextLayout>

#include <QtMath>

#include <algorithm>

namespace {

// A paragraph longer than this is laid out in slices: laying out one paragraph of megabytes
// as a whole costs more than quadratic time where nothing in it allows a line break.
constexpr qsizetype kPieceLength = 1024;
constexpr qsizetype kCachedLayouts = 512;

QString shown(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = MemoDocument::shownAs(text[i]);
    return out;
}

} // namespace

void MemoLayout::setFont(const QFont &font)
{
    m_font = font;
    m_layouts.clear();
}

void MemoLayout::setWidth(qreal width)
{
    m_width = std::max<qreal>(1, width);
    m_layouts.clear();
}

std::vector<MemoLayout::Piece> MemoLayout::piecesOf(qsizetype lineIndex) const
{
    const QStringView line = m_document.line(lineIndex);
    // A line of megabytes is cut once, not at every look: the document's revision says
    // whether lines that were there changed.
    const bool long_ = line.size() > kPieceLength;
    if (long_ && m_cutLine == lineIndex && m_cutRevision == m_document.revision() &&
        m_cutLength == line.size())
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
        if (MemoDocument::crLfAt(line, i)) {
            addParagraph(start, i);
            start = ++i + 1;
        }
    }
    addParagraph(start, line.size());
    if (long_) {
        m_cutLine = lineIndex;
        m_cutRevision = m_document.revision();
        m_cutLength = line.size();
        m_cut = pieces;
    }
    return pieces;
}

std::optional<MemoLayout::Piece> MemoLayout::next(const Piece &piece) const
{
    const std::vector<Piece> pieces = piecesOf(piece.line);
    const auto it = std::find_if(pieces.begin(), pieces.end(),
                                 [&](const Piece &p) { return p.start > piece.start; });
    if (it != pieces.end())
        return *it;
    if (piece.line + 1 < m_document.lineCount())
        return piecesOf(piece.line + 1).front();
    return std::nullopt;
}

std::optional<MemoLayout::Piece> MemoLayout::previous(const Piece &piece) const
{
    const std::vector<Piece> pieces = piecesOf(piece.line);
    const auto it = std::find_if(pieces.rbegin(), pieces.rend(),
                                 [&](const Piece &p) { return p.start < piece.start; });
    if (it != pieces.rend())
        return *it;
    if (piece.line > 0)
        return piecesOf(piece.line - 1).back();
    return std::nullopt;
}

bool MemoLayout::holds(const Piece &piece, MemoDocument::Position at) const
{
    return piece.line == at.line && at.column >= piece.start && at.column <= piece.end;
}

MemoLayout::Piece MemoLayout::pieceAt(MemoDocument::Position at) const
{
    const std::vector<Piece> pieces = piecesOf(at.line);
    for (const Piece &piece : pieces)
        if (holds(piece, at))
            return piece;
    return pieces.back();
}

// Layouts are kept by the text they show: a scale repeats its readings, and the log lines of
// one second differ in nothing, so most lines are drawn from a layout made for an earlier one.
std::shared_ptr<QTextLayout> MemoLayout::layoutOf(const Piece &piece)
{
    const QString text =
        shown(m_document.line(piece.line).mid(piece.start, piece.end - piece.start));
    if (const auto found = m_layouts.constFind(text); found != m_layouts.cend())
        return found.value();
    auto layout = std::make_shared<QTextLayout>(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLineWidth(m_width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    if (m_layouts.size() >= kCachedLayouts)
        m_layouts.clear();
    m_layouts.insert(text, layout);
    return layout;
}

int MemoLayout::heightOf(const Piece &piece)
{
    return heightOf(*layoutOf(piece));
}

int MemoLayout::heightOf(const QTextLayout &layout)
{
    return qCeil(layout.boundingRect().height());
}
