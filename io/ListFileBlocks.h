#pragma once

#include "ListFile.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What every system's save shares: the list encoded a block at a time, and the two messages
// the operator sees.

// Encodes the list in the system's character set a block at a time; `write` says whether a
// block went. False as soon as one did not.
bool encodeInBlocks(const TextPieces &pieces, const std::function<bool(const QByteArray &)> &write);

// "Cannot create file "PATH". <the system's reason>"
[[noreturn]] void cannotCreate(const QString &path, int error);
// "Stream write error"
[[noreturn]] void writeFailed();
