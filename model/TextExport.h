#pragma once

#include <QString>

class QIODevice;

// Appends text to the end of an open file as code page 1251 bytes, in one
// write. A character the code page lacks becomes '?'. Throws FileException
// when the file cannot be written. On a buffered QFile a write error may only
// show when the caller flushes; open it Unbuffered to learn of it here.
void AppendText(QIODevice& file, const QString& text);
