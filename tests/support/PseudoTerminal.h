#pragma once

#include <QByteArray>
#include <QString>

#include <termios.h>

// A real pseudo-terminal standing in for a scale: the program opens slavePath() like any
// serial port, and the test writes the scale's bytes to the master side.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    QString slavePath() const { return m_slavePath; }
    int masterDescriptor() const { return m_master; }
    void write(const QByteArray &bytes);
    // Writes while letting this thread's events run, for a program in this same process that
    // must take the bytes for the write to go on; false when it took too little in time.
    bool writeTaken(const QByteArray &bytes, int milliseconds);
    // Bytes written but not yet read by the program.
    int queued() const;
    termios lineSettings() const;
    // The scale goes away: the program's next read fails.
    void closeMaster();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

// How many of this process's descriptors are open on the path.
int openDescriptorsOn(const QString &path);
