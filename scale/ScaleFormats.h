#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The settings an indicator's menu offers for its serial output. Each format says which of
// its fields each switch turns off; a switch a format has no field for changes nothing.
struct IndicatorSettings {
    bool status = true;             // status and type fields: "ST,GS,", "S S", G/N, status bytes
    bool separator = true;          // the character between the weight and its unit
    bool trailer = true;            // what follows the unit: a blank, a stability mark
    bool checksum = true;           // a check byte after the frame
    bool tare = true;               // the tare sent with the weight or in a print block
    std::optional<QByteArray> unit; // "kg", "KG", "lb"; the format's own when unset
    std::optional<QByteArray> end;  // the line end; the format's own when unset
};

// How a scale says one weight on its serial line. Each format follows a public manual; the
// source is named where the format is built.
struct ScaleFormat {
    QString name;
    QString description;    // one line, for --list
    double framesPerSecond; // continuous output, or a print button pressed now and then
    QByteArray (*frame)(double kilograms, bool stable, const IndicatorSettings &settings);
    // A protocol whose fields no menu turns off: the operator can only pick another output.
    bool fixed = false;
};

const QList<ScaleFormat> &scaleFormats();
const ScaleFormat *scaleFormat(const QString &name);

// "status,tare" turns those switches off; false when a name is none of them.
bool switchOff(IndicatorSettings &settings, const QString &names);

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
