#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct FormatSettings;
struct Judgement;

// What came in on the line, counted as it comes: enough to say why no reading was
// compatible, in constant memory however long the line runs.
class LineObserver {
public:
    void received(const QByteArray &bytes);
    void completed(const QString &reading, const Judgement &judged);
    void clear() { *this = LineObserver(); }

    qint64 bytes = 0;
    qint64 nuls = 0;
    qint64 unprintable = 0; // neither printable ASCII nor CR, LF, TAB
    qint64 lowerKg = 0;     // "kg"
    qint64 upperKg = 0;     // "KG" and "Kg"
    qint64 pounds = 0;      // "lb"
    qint64 crLf = 0;
    qint64 loneLf = 0;      // LF without a CR before it
    qint64 crThenOther = 0; // CR followed by something other than LF
    qint64 etx = 0;
    qint64 readings = 0;
    qint64 compatible = 0;
    qint64 negative = 0;
    qint64 zero = 0;
    qint64 joined = 0;       // readings holding more than one line
    qint64 withComma = 0;    // the number text holds a comma
    QString strayCharacters; // what stood in the number's way, each character once
    QString lastTrimmed;     // the last reading's number text
    QByteArray lastBytes;    // the last bytes received, for showing the line's shape

private:
    char m_previous = 0;
    bool m_hasPrevious = false;
};

struct Finding {
    QString code; // stable, for scripts: no-data, wrong-baud, upper-case-unit, ...
    QString text; // for the operator, in Turkish
};

// Why no reading was compatible and what to change; or that readings were.
QList<Finding> diagnose(const LineObserver &seen, const FormatSettings &settings, qint32 baud);

// Text with its control characters named: "<CR><LF>", "<STX>", "<1B>".
QString withControlNames(QStringView text);

// The rates worth trying, most common first, without the one in use.
QList<qint32> ratesToTry(qint32 inUse);
