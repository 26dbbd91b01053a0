#pragma once

#include <QString>

#include <stdexcept>

// Every failure of the serial port component.
class EVaCommError : public std::runtime_error {
public:
    explicit EVaCommError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The system's text for an error number, without trailing blanks, line breaks or full stops.
QString systemErrorText(int errorNumber);

// "<what> (<number>), <text>", the form of every failure that has an error number.
EVaCommError systemError(const QString &what, int errorNumber);
