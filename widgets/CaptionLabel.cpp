#include "CaptionLabel.h"

#include <QEvent>

namespace {
constexpr qsizetype kKeptSizes = 256;
}

CaptionLabel::CaptionLabel(QWidget *parent) : QLabel(parent)
{
    // A reading is shown as sent: markup in it is text, not formatting.
    setTextFormat(Qt::PlainText);
}

void CaptionLabel::setCaption(const QString &text)
{
    // An unchanged caption costs no layout and no repaint.
    if (this->text() == text)
        return;
    setText(text);
    if (const auto found = m_sizes.constFind(text); found != m_sizes.cend()) {
        resize(*found);
        return;
    }
    adjustSize();
    if (m_sizes.size() >= kKeptSizes)
        m_sizes.clear();
    m_sizes.insert(text, size());
}

void CaptionLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        m_sizes.clear();
        break;
    default:
        break;
    }
}
