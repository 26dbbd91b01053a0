#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Listens to a port without a window and judges what comes, with the window's own rules.
struct CheckOptions {
    QString port;
    qint32 baud = 9600;
    double seconds = 5;
    bool json = false;
    bool scan = false;              // try the common rates in turn
    std::optional<QByteArray> send; // a request for a reading, sent on open and then again
    double every = 0.5;             // seconds between requests
    qint64 readings = 0;            // stop once this many readings count, if before `seconds`
};

// Exit status: 0 when the scale's steady readings are compatible, 3 when only some are,
// 1 when none are, 4 when too few came to decide, 2 on an error (the message the window's
// error box would show goes to standard error); 128 plus the signal's number when SIGINT,
// SIGTERM or SIGHUP ended the listen early, after the report of what was heard.
int runCheck(int &argc, char **argv, const CheckOptions &options);
