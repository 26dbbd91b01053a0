#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The character set bytes from the line are read in and the saved list is written in: the
// system's ANSI code page on Windows (1254 on a Turkish PC, where 65001 is UTF-8), UTF-8 on
// Linux. Other Windows code pages go through the system's own converter.
enum class CodePage { Utf8, Windows1254, OtherAnsi };

CodePage systemCodePage();

// Windows-1254, by table, so that both systems read and write it alike. A character the code
// page lacks is written as "?", Windows' substitute.
QChar fromWindows1254(unsigned char byte);
QByteArray toWindows1254(QStringView text);
