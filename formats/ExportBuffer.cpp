/*
 * Gathers export text in memory and appends it to a device in large writes. Reserve calls MakeRoom
 * when space runs short, MakeRoom calls Flush once enough has gathered, and Flush hands the bytes
 * to WriteOut and then asks the progress hook whether to go on. Destroying the buffer writes
 * nothing out, so the last bytes reach the device only through a final Flush.
 */
#include "formats/ExportBuffer.h"

#include "storage/ArchiveException.h"
#include "storage/FileException.h"

#include <QFileDevice>
#include <QIODevice>

#include <cerrno>
#include <cstring>

ExportBuffer::ExportBuffer(QIODevice& device, const QString& pathName)
    : m_device(device), m_strPath(pathName)
{
    Resize(kFirstSize);
    if (m_strPath.isEmpty()) {
        if (auto* file = qobject_cast<QFileDevice*>(&device))
            m_strPath = file->fileName();
    }
    // The layouts are appended to whatever the file holds.
    if (!device.isSequential() && device.pos() != device.size() && !device.seek(device.size()))
        throw FileException(FileException::badSeek, m_strPath);
}

void ExportBuffer::ThrowWriteError(int errnoValue) const
{
    const auto* file = qobject_cast<const QFileDevice*>(&m_device);
    const QFileDevice::FileError error = file ? file->error() : QFileDevice::UnspecifiedError;
    throw FileException(FileException::CauseFromDevice(error, errnoValue), m_strPath);
}

void ExportBuffer::MakeRoom(qsizetype n)
{
    // Grow while small; write out once a megabyte has gathered.
    if (m_nUsed >= kFlushSize)
        Flush();
    // Doubling keeps the copies few as the text grows. With a size of 4096, 4000 used and 200
    // wanted, 96 are free, so the size becomes 8192.
    qsizetype size = m_nSize;
    while (size - m_nUsed < n)
        size *= 2;
    if (size != m_nSize)
        Resize(size);
}

void ExportBuffer::Resize(qsizetype size)
{
    m_bytes.resize(size);
    m_pBytes = m_bytes.data();
    m_nSize = size;
}

void ExportBuffer::WriteOut(const char* data, qsizetype n)
{
    // Cleared so that an old value is not reported, and copied right after the write, before
    // another call can change it.
    errno = 0;
    const qint64 written = m_device.write(data, n);
    const int err = errno;
    if (written != n)
        ThrowWriteError(err);
}

void ExportBuffer::AppendLarge(const char* data, qsizetype n)
{
    if (n <= m_nSize - m_nUsed || n < kFlushSize) {
        Append(data, n);
        return;
    }
    Flush();
    WriteOut(data, n);
}

void ExportBuffer::Flush()
{
    if (m_nUsed == 0)
        return;
    WriteOut(m_bytes.constData(), m_nUsed);
    m_nUsed = 0;
    if (m_progress && !m_progress(m_nRecipes, m_nTotal))
        throw ArchiveException(ArchiveException::cancelled);
    // A buffer grown for one long text goes back to its usual size.
    if (m_nSize > 2 * kFlushSize) {
        // Dropping the array first frees its memory; a resize alone would keep the large
        // allocation.
        m_bytes = QByteArray();
        Resize(2 * kFlushSize);
    }
}

void ExportBuffer::SetProgressHook(ProgressHook hook, qint64 total)
{
    m_progress = std::move(hook);
    m_nTotal = total;
}
