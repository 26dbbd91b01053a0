#pragma once

#include <QByteArray>

// Makes a file's entry in its folder durable: a rename, a new or a removed name survives a
// power failure only once its folder is flushed too.
void flushFolderOf(const QByteArray &file);
