#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// The list's text, handed to the sink piece by piece, in order.
using TextPieces = std::function<void(const std::function<void(QStringView)> &sink)>;

// Writes the list to the file, in the system's character set, a block at a time: memory does
// not grow with the list. A save either leaves the whole new list or the old file as it was:
// - a regular file is written as a new file beside it, flushed to disk and renamed over it,
//   with the old file's mode, owner, group and extended attributes (ACLs among them);
// - where that cannot keep the file what it was (other hard links, a folder that may not be
//   written, an owner that cannot be given back), it is rewritten where it stands, its old text
//   kept in a journal first and put back from it on any failure;
// - a symbolic link is followed to its target, and stays a link;
// - a pipe or device is written where it stands, within one deadline for the whole save.
// Throws std::runtime_error with the message the operator sees.
void saveListFile(const QString &path, const TextPieces &pieces,
                  int streamDeadlineMilliseconds = 5000);
void saveListFile(const QString &path, const QString &text);

// Puts back every list a save rewriting it where it stands left unfinished (killed, or cut by
// a power failure): the old list again, whole.
void finishInterruptedSaves();
