/*
 * Turns readings that were cleaned and read as numbers into chart points timed from the first such
 * reading, and draws them as a grey line with a dot per point whose look shows steady, moving or
 * not counted. setPoints stores the points, writes a spoken summary of count, lowest and highest,
 * and asks for a repaint; paintEvent hands them to paintWeightChart, which fits the plot to the
 * value range and time span with the extremes as labels.
 */
#include "WeightChart.h"

#include "Diagnosis.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// Seconds count from the first numeric reading: one 2500 ms after it gets 2.5. Any count besides
// Motion and Counted is charted as NotCounted.
QList<ChartPoint> chartPointsOf(const std::deque<HeardEntry> &readings)
{
    QList<ChartPoint> points;
    QDateTime first;
    for (const HeardEntry &entry : readings) {
        // Text that is no number reads as 0: charted, it would look like an empty pan.
        if (!entry.cleaned || !entry.isNumber)
            continue;
        if (!first.isValid())
            first = entry.at;
        ChartPoint point;
        point.seconds = double(first.msecsTo(entry.at)) / 1000;
        point.value = double(entry.number);
        point.kind = entry.count == ReadingCount::Motion    ? ChartPoint::Kind::Motion
                     : entry.count == ReadingCount::Counted ? ChartPoint::Kind::Steady
                                                            : ChartPoint::Kind::NotCounted;
        points << point;
    }
    return points;
}

void paintWeightChart(QPainter &painter, const QRectF &area, const QList<ChartPoint> &points)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    painter.setPen(QPen(Qt::gray, 0));
    painter.drawRect(area);
    const QFontMetricsF metrics(painter.font());
    const qreal line = metrics.height();
    // With no points there is no scale to draw, only a message in the middle.
    if (points.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Henüz sayıya çevrilen okuma yok"));
        painter.restore();
        return;
    }
    double low = points.first().value;
    double high = low;
    for (const ChartPoint &p : points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    // Equal values would make high - low zero and divide by it in at(); widening by 1 each way
    // puts a constant 5 at mid-height between 4 and 6.
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    // The time axis runs from 0 to the last point's seconds, at least 1, so a single point at 0 s
    // sits at the left edge without a division by zero.
    const double span = std::max(points.last().seconds, 1.0);
    const QString highText = decimalFigure(high, 3);
    const QString lowText = decimalFigure(low, 3);
    const qreal labels =
        std::max(metrics.horizontalAdvance(highText), metrics.horizontalAdvance(lowText)) +
        line / 2;
    // Left margin for the value labels, one line above, half a line right and two lines below for
    // the legend.
    const QRectF plot = area.adjusted(labels + line / 2, line, -line / 2, -2 * line);
    // Maps a point into the plot: with a plot 100 px wide and a span of 10 s, a point at 5 s lands
    // 50 px from the left; the lowest value lies on the bottom edge, the highest on the top.
    const auto at = [&](const ChartPoint &p) {
        return QPointF(plot.left() + plot.width() * p.seconds / span,
                       plot.bottom() - plot.height() * (p.value - low) / (high - low));
    };
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), plot.top() - line / 2, labels, line),
                     Qt::AlignRight | Qt::AlignVCenter, highText);
    painter.drawText(QRectF(area.left(), plot.bottom() - line / 2, labels, line),
                     Qt::AlignRight | Qt::AlignVCenter, lowText);
    painter.drawText(QRectF(plot.left(), plot.bottom() + line / 4, plot.width(), line),
                     Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("son %1 s  ● kararlı  ○ hareket").arg(decimalFigure(span)));
    painter.setPen(QPen(Qt::lightGray, 0));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.topLeft(), plot.bottomLeft());
    QPainterPath path(at(points.first()));
    for (const ChartPoint &p : points)
        path.lineTo(at(p));
    painter.setPen(QPen(QColor(150, 150, 150), 0));
    painter.drawPath(path);
    // Dots are a sixth of a line in radius but at least 1.5 px: an 18 px line gives 3.
    const qreal r = std::max<qreal>(1.5, line / 6);
    for (const ChartPoint &p : points) {
        switch (p.kind) {
        case ChartPoint::Kind::Steady:
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 70, 160));
            break;
        case ChartPoint::Kind::Motion:
            painter.setPen(QPen(QColor(210, 110, 0), r / 1.5));
            painter.setBrush(Qt::white);
            break;
        case ChartPoint::Kind::NotCounted:
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::gray);
            break;
        }
        painter.drawEllipse(at(p), r, r);
    }
    painter.restore();
}

WeightChart::WeightChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AgirlikGrafigi"));
    setAccessibleName(QStringLiteral("Ağırlık grafiği"));
    setMinimumSize(200, 100);
}

// The description gives the count and the lowest and highest values with three decimals.
void WeightChart::setPoints(QList<ChartPoint> points)
{
    m_points = std::move(points);
    // What the picture shows, for those who do not see it.
    if (m_points.isEmpty()) {
        setAccessibleDescription(QStringLiteral("Henüz sayıya çevrilen okuma yok"));
    } else {
        const auto [low, high] = std::minmax_element(
            m_points.begin(), m_points.end(),
            [](const ChartPoint &a, const ChartPoint &b) { return a.value < b.value; });
        setAccessibleDescription(
            QStringLiteral("%1 okuma, en düşük %2, en yüksek %3")
                .arg(m_points.size())
                .arg(decimalFigure(low->value, 3), decimalFigure(high->value, 3)));
    }
    update();
}

void WeightChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The rectangle is one pixel smaller so the border drawn at its right and bottom edges stays
    // inside the widget.
    paintWeightChart(painter, QRectF(rect()).adjusted(0, 0, -1, -1), m_points);
}
