#pragma once

#include "WeightChart.h"

#include <QByteArray>
#include <QString>

// The bench's report as a PDF: its text a page at a time, with the weights' chart on the first
// page. Drawn by the program itself (Qt Gui's PDF writer), no print module needed.
QByteArray reportPdf(const QString &text, const QList<ChartPoint> &points);

// Saves the report: a PDF where the name ends in ".pdf", otherwise text in the system's
// character set with CR LF line ends. Either the whole report or the old file stays. Throws
// std::runtime_error with the message the operator sees.
void saveReport(const QString &path, const QString &text, const QList<ChartPoint> &points);
