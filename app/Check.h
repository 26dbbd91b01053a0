#pragma once

#include <QString>

// Listens to a port without a window and judges what comes, with the window's own rules.
struct CheckOptions {
    QString port;
    qint32 baud = 9600;
    int seconds = 5;
    bool json = false;
    bool scan = false; // try the common rates in turn
};

// Exit status: 0 when a reading was compatible, 1 when none was, 2 on an error (the
// message the window's error box would show goes to standard error).
int runCheck(int &argc, char **argv, const CheckOptions &options);
