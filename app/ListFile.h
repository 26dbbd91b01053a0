#pragma once

#include <QString>

// Writes the list to the file, in the system's character set. An existing file is
// replaced only once the whole text is written, so a failed save never destroys it.
// Throws std::runtime_error with the message the operator sees.
void saveListFile(const QString &path, const QString &text);
