#pragma once

#include "storage/Archive.h"

#include <QByteArray>
#include <QString>

#include <cstring>

class QIODevice;

// One large buffer between an export and the file it goes to: the pieces are
// put together in memory and reach the file a megabyte at a time, appended at
// its end. A failing write throws FileException naming the path.
class ExportBuffer
{
public:
    static constexpr qsizetype kFlushSize = qsizetype(1) << 20;
    // The buffer starts this small, so a short export costs little, and grows.
    static constexpr qsizetype kFirstSize = 4096;

    // pathName names the file in errors; by default the device's file name.
    explicit ExportBuffer(QIODevice& device, const QString& pathName = QString());
    ExportBuffer(const ExportBuffer&) = delete;
    ExportBuffer& operator=(const ExportBuffer&) = delete;

    // Room for n more bytes at the end; Advance says how many were used.
    char* Reserve(qsizetype n)
    {
        if (m_nSize - m_nUsed < n)
            MakeRoom(n);
        return m_pBytes + m_nUsed;
    }
    void Advance(qsizetype n) { m_nUsed += n; }
    void Append(const char* data, qsizetype n)
    {
        std::memcpy(Reserve(n), data, size_t(n));
        Advance(n);
    }
    // Bytes laid out elsewhere: a large piece goes straight to the file,
    // after what is buffered, instead of through the buffer.
    void AppendLarge(const char* data, qsizetype n);
    template <qsizetype N>
    void AppendLiteral(const char (&text)[N]) { Append(text, N - 1); }

    // Writes out what is buffered; an export must end with this.
    void Flush();

    // After each write to the file, tells hook how many recipes were laid
    // out of total; throws ArchiveException::cancelled when it asks to stop.
    void SetProgressHook(ProgressHook hook, qint64 total);
    // One more recipe was laid out.
    void CountRecipe() { ++m_nRecipes; }

private:
    void MakeRoom(qsizetype n);
    void Resize(qsizetype size);
    void WriteOut(const char* data, qsizetype n);
    [[noreturn]] void ThrowWriteError(int errnoValue) const;

    QIODevice& m_device;
    QString m_strPath;
    QByteArray m_bytes;
    // m_bytes's data and size, as Reserve runs for every piece of an export.
    char* m_pBytes = nullptr;
    qsizetype m_nSize = 0;
    qsizetype m_nUsed = 0;
    ProgressHook m_progress;
    qint64 m_nRecipes = 0;
    qint64 m_nTotal = -1;
};
