#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

// Buffered byte stream over an open device, in one direction, for the
// collection format: little-endian integers, length-prefixed strings.
// Reading past the end throws ArchiveException::endOfFile; a failing device
// throws FileException.
class Archive
{
public:
    enum Mode { store, load };

    static constexpr int kBufferSize = 4096;
    // Deepest chapter nesting accepted from a file (books are level 1).
    static constexpr int kMaxNesting = 1000;

    Archive(QIODevice& device, Mode mode);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    // The path named in file errors; by default the device's file name.
    void SetPathName(const QString& path) { m_strPath = path; }
    const QString& GetPathName() const { return m_strPath; }

    void WriteByte(quint8 value);
    void WriteWord(quint16 value);
    void WriteDWord(quint32 value);
    void Write(const char* data, qint64 size);
    // 8-bit code page form when every character has a byte, else the wide form.
    void WriteString(const QString& text);
    // Writes out what is buffered. Storing must end with this: the destructor
    // cannot report a failure and does not write.
    void Flush();

    quint8 ReadByte();
    quint16 ReadWord();
    quint32 ReadDWord();
    void Read(char* data, qint64 size);
    QByteArray ReadBytes(qint64 size);
    QString ReadString();

    // Bytes still to be read, or -1 when the device cannot tell.
    qint64 BytesLeft() const;
    // Throws an early end when count records of at least minBytes each cannot
    // fit in what is left, so a damaged count costs nothing.
    void CheckCount(qint64 count, qint64 minBytes) const;

    // Counts one level of chapter nesting while reading.
    class NestingGuard
    {
    public:
        explicit NestingGuard(Archive& ar);
        ~NestingGuard() { --m_ar.m_nDepth; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        Archive& m_ar;
    };

private:
    void WriteLength(quint32 length);
    quint32 ReadLength(bool* wide);
    void FillBuffer();
    [[noreturn]] void ThrowDeviceError(int errnoValue) const;

    QIODevice& m_device;
    Mode m_mode;
    QString m_strPath;
    char m_buffer[kBufferSize];
    int m_nPos = 0;  // next byte to read or write
    int m_nEnd = 0;  // end of the bytes read into the buffer
    int m_nDepth = 0;
};
