#pragma once

#include <QString>

#include <stdexcept>

// Every failure of the serial port component.
class EVaCommError : public std::runtime_error {
public:
    // A NUL in a message (from a pasted port name) is shown as its picture: the message
    // travels as a C string, which would end there.
    explicit EVaCommError(const QString &message)
        : std::runtime_error(QString(message).replace(QChar(0), QChar(0x2400)).toStdString())
    {
    }
};

// The system's text for an error as messages carry it: without trailing blanks, line breaks
// or full stops.
QString trimmedSystemText(QString text);

// "<what> (<number>), <text>", the form of every failure that has an error number. The text
// is the system's, from the io layer (systemErrorText).
EVaCommError systemError(const QString &what, int errorNumber, const QString &text);
