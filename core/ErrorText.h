#pragma once

#include <QString>

// The message as the error box shows it: a full stop is added only when the last character
// sorts above ".", so messages ending in ".", "!", ")" or a blank stay as they are.
QString errorBoxText(const QString &message);

// The program's title from its executable: the file name cut at its first full stop, every
// character after the first lower-cased ("Vezora" for .../Vezora).
QString programTitle(const QString &executablePath);
