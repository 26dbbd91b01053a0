#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// How a scale says one weight on its serial line. Each format follows a public manual; the
// source is named where the format is built.
struct ScaleFormat {
    QString name;
    QString description;    // one line, for --list
    double framesPerSecond; // continuous output, or a print button pressed now and then
    QByteArray (*frame)(double kilograms, bool stable);
};

const QList<ScaleFormat> &scaleFormats();
const ScaleFormat *scaleFormat(const QString &name);

// The weight on the pan as time goes: steady, changing now and then to a new value, with
// the frames of a change marked unsteady.
class WeightSource {
public:
    WeightSource(double start, double changeEverySeconds);
    // The weight at `seconds` since the start, and whether it is steady then.
    std::pair<double, bool> at(double seconds) const;

private:
    double m_start;
    double m_changeEvery;
};

// Frames replayed from a file: each line as it stands, line end included. A list saved by
// Vezora replays as the scale sent it: the time stamps and the program's own lines go.
QList<QByteArray> framesFromFile(const QByteArray &contents);
