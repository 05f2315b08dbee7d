/*
 * Text is encoded whole, then written at the end of the device in one call; a short write or a
 * failed seek becomes a FileException, with the file's name if the device is a file.
 */
#include "model/TextExport.h"

#include "model/CodePage1251.h"
#include "model/FileException.h"

#include <QFileDevice>
#include <QIODevice>

#include <cerrno>

[[noreturn]] static void ThrowWriteError(QIODevice& file, int err)
{
    auto* device = qobject_cast<QFileDevice*>(&file);
    const QFileDevice::FileError error = device ? device->error() : QFileDevice::UnspecifiedError;
    throw FileException(FileException::CauseFromDevice(error, err), device ? device->fileName() : QString());
}

void AppendText(QIODevice& file, const QString& text)
{
    const QByteArray bytes = CodePage1251::Encode(text);
    if (!file.isSequential() && !file.seek(file.size())) {
        auto* device = qobject_cast<QFileDevice*>(&file);
        throw FileException(FileException::badSeek, device ? device->fileName() : QString());
    }
    errno = 0;
    const qint64 written = file.write(bytes);
    // Saved at once, before later calls can change it; the reset above keeps out an older error.
    const int err = errno;
    if (written != bytes.size())
        ThrowWriteError(file, err);
}

QStringView LayoutField(const QString& text)
{
    // The result points into text, which must outlive it.
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? QStringView(text) : QStringView(text).left(zero);
}
