#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

// Writes all the bytes to a descriptor opened without blocking, waiting for room until the
// deadline: a pipe, a terminal or a device that takes nothing never holds the caller longer.
// 0 when everything went; else the error: the system's, EAGAIN when the deadline passed, EIO
// when the other end is gone or took nothing.
int writeWithin(int fd, const QByteArray &bytes, const QDeadlineTimer &deadline);
