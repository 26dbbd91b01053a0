/*
 * Draws the report text line by line into an in-memory PDF, with the weights' chart placed under a
 * heading line. It then stores either that PDF through a QSaveFile or CR LF text through
 * saveListFile.
 */
#include "ReportFile.h"

#include "ListFile.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <stdexcept>

QByteArray reportPdf(const QString &text, const QList<ChartPoint> &points)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Vezora tanı raporu"));
    pdf.setCreator(QStringLiteral("Vezora"));
    QPainter painter(&pdf);
    // Fixed width: the hex rows line up as on the screen.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(7.5);
    painter.setFont(font);
    const QRectF page = painter.viewport();
    // The spacing is measured against the writer, so it is in the same 300-dpi device units as the
    // viewport and y.
    const qreal line = QFontMetricsF(font, &pdf).lineSpacing();
    qreal y = 0;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // y is the top of the next line. A line that would cross the page bottom starts a new page
        // first, and the baseline is drawn one line spacing below y.
        if (y + line > page.height()) {
            pdf.newPage();
            y = 0;
        }
        painter.drawText(QPointF(0, y + line), lines[i]);
        y += line;
        // The chart follows the report's heading, where a reader looks first.
        if (i + 1 < lines.size() && lines[i + 1].startsWith(QStringLiteral("Karar:"))) {
            const QRectF chart(0, y + line / 2, page.width(), page.height() / 4);
            paintWeightChart(painter, chart, points);
            y = chart.bottom() + line;
        }
    }
    painter.end();
    return bytes;
}

void saveReport(const QString &path, const QString &text, const QList<ChartPoint> &points)
{
    // The test ignores case, so "Rapor.PDF" is saved as a PDF as well.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        QString withCrLf = text;
        withCrLf.replace(u'\n', QStringLiteral("\r\n"));
        saveListFile(path, withCrLf);
        return;
    }
    QSaveFile file(path);
    // The PDF is rendered before the file is opened, so rendering never runs with a temporary file
    // already made.
    const QByteArray bytes = reportPdf(text, points);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    // A short write or a failed commit throws. The QSaveFile is then destroyed without committing,
    // so its temporary file is dropped and the old file stays.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("Stream write error");
}
