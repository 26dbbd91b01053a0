#pragma once

#include "ReadingHistory.h"

#include <QList>
#include <QWidget>

class QPainter;

// One reading on the chart: when, its weight, and how the indicator marked it.
struct ChartPoint {
    enum class Kind { Steady, Motion, NotCounted };
    double seconds = 0; // since the first reading charted
    double value = 0;
    Kind kind = Kind::Steady;
};

// The readings that read as a number, oldest first.
QList<ChartPoint> chartPointsOf(const std::deque<HeardEntry> &readings);

// The weights over time, steady ones filled, those in motion hollow; drawn the same on the
// screen and in the report's PDF.
void paintWeightChart(QPainter &painter, const QRectF &area, const QList<ChartPoint> &points);

class WeightChart : public QWidget {
public:
    explicit WeightChart(QWidget *parent = nullptr);
    void setPoints(QList<ChartPoint> points);
    QSize sizeHint() const override { return {320, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ChartPoint> m_points;
};
