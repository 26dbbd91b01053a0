#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// While the application object is made: the toolkit's warnings are held, and the fatal error
// it raises on a display it cannot reach (a stale ssh -X, sudo without the user's X
// authority) becomes one line for the operator and exit status 1 instead of an abort. Once
// the object is made, the held warnings go out as they would have.
class StartupMessages {
public:
    StartupMessages();
    ~StartupMessages();
    StartupMessages(const StartupMessages &) = delete;
    StartupMessages &operator=(const StartupMessages &) = delete;

private:
    QtMessageHandler m_previous;
};

// The line shown when the display named cannot be reached.
QString unreachableDisplayMessage(const QString &display);
