#pragma once

#include <QString>
#include <QStringView>

class QIODevice;

// Appends text to the end of an open file as code page 1251 bytes, in one
// write. A character the code page lacks becomes '?'. Throws FileException
// when the file cannot be written. On a buffered QFile a write error may only
// show when the caller flushes; open it Unbuffered to learn of it here.
void AppendText(QIODevice& file, const QString& text);

// A text as the layouts fill it in: it ends at its first zero character, as a
// C string does, so what a damaged file holds after a zero stays out.
QStringView LayoutField(const QString& text);
