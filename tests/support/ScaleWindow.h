#pragma once

#include "PseudoTerminal.h"

#include <QDateTime>
#include <QString>

#include <memory>

class CommPort;
class TDwVezora;

// The real window, shown, with a scale on a pseudo-terminal in its port box and its clock
// stopped at a known moment.
struct ScaleWindow {
    static const QDateTime kMoment;

    PseudoTerminal scale;
    std::unique_ptr<TDwVezora> w;

    // The port box gets `portName`, or the scale's device when it is empty.
    explicit ScaleWindow(const QString &portName = QString());
    ~ScaleWindow();

    CommPort *port() const;
    // Clicks Button1; returns the text of the error box it showed, empty when none.
    QString clickButton1();
    // Writes one chunk and waits until the window has handled it. A chunk of one write
    // reaches the line in one piece, so one notification takes it.
    bool send(const QByteArray &chunk);
    // Memo1 after "GELEN VERİ YOK !" and the first "Port Açıldı.".
    QString logSinceOpen() const;
};
