#pragma once

#include <QString>

// Writes the list to the file, in the system's character set. An existing file is emptied and
// rewritten where it stands, so it keeps its owner, mode and hard links; the space the text
// needs is reserved first, so a full disk or a size limit fails before the old content is
// touched. A pipe or device is written where it stands, and one that takes nothing fails
// instead of holding the window. Throws std::runtime_error with the message the operator sees.
void saveListFile(const QString &path, const QString &text);
