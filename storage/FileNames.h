#pragma once

#include <QByteArray>

// Names of files the program makes beside others (temporaries, backups).
namespace FileNames {

// name cut to at most room bytes, never inside a UTF-8 sequence, so that a
// name built from it stays within what a folder takes.
QByteArray Shortened(const QByteArray& name, qsizetype room);

} // namespace FileNames
