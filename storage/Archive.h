#pragma once

#include "model/RcpByteSource.h"
#include "model/RcpText.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

class QIODevice;

// Progress of a long read or write: the bytes done so far and the total, or
// -1 when the total is not known. Returning false stops the work, which then
// throws ArchiveException::cancelled. Called on the thread doing the work.
using ProgressHook = std::function<bool(qint64 done, qint64 total)>;

// Buffered byte stream over an open device, in one direction, for the
// collection format: little-endian integers, length-prefixed strings.
// Reading past the end throws ArchiveException::endOfFile; a failing device
// throws FileException. Reading works from large blocks (or straight from the
// bytes of a QBuffer), and knows from the start how many bytes the device
// holds, so a length is checked against what is present without asking the
// device again. An archive is used by one thread at a time and shares nothing.
class Archive
{
public:
    enum Mode { store, load };

    static constexpr qsizetype kBufferSize = qsizetype(1) << 20;

    Archive(QIODevice& device, Mode mode);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    // The path named in file errors; by default the device's file name.
    void SetPathName(const QString& path) { m_strPath = path; }
    const QString& GetPathName() const { return m_strPath; }

    void WriteByte(quint8 value)
    {
        if (m_pCur == m_pEnd)
            MakeRoom(1);
        *m_pCur++ = char(value);
    }
    void WriteWord(quint16 value);
    void WriteDWord(quint32 value);
    void Write(const char* data, qint64 size);
    // Writes size bytes of source from offset on, straight from file to file
    // where the system can (copy_file_range), else through memory. Throws
    // FileException when the source no longer gives them.
    void CopyFrom(const RcpByteSource& source, qint64 offset, qint64 size);
    // A record's text in the form it has, so an unchanged text is written as
    // it was read.
    void WriteText(const RcpText& text);
    // Writes out what is buffered. Storing must end with this: the destructor
    // cannot report a failure and does not write.
    void Flush();

    quint8 ReadByte()
    {
        if (m_pCur != m_pEnd)
            return quint8(*m_pCur++);
        quint8 byte;
        Read(reinterpret_cast<char*>(&byte), 1);
        return byte;
    }
    quint16 ReadWord();
    quint32 ReadDWord();
    void Read(char* data, qint64 size);
    // A record's text, its bytes kept in the archive's text blocks (see
    // SetTextBlockSize). A wide text the code page can hold is kept 8-bit.
    RcpText ReadText();
    // The size of the blocks ReadText fills. By default the first block
    // takes every byte left, so a whole collection's texts share one buffer;
    // a reader that keeps one record at a time sets a small size, and a
    // block is filled again once no text of it is left.
    void SetTextBlockSize(qint64 bytes) { m_nTextBlockSize = bytes; }
    // Where the records end (the extension after them is read apart), so
    // that a block for every text to come is no larger than they are.
    void SetRecordsEnd(qint64 position) { m_nRecordsEnd = position; }

    // The bytes being read, for what is read later, at positions counted as
    // Position() counts them: the file (kept open on the version read) or
    // the buffer. Null when they cannot be had again (a pipe).
    const RcpByteSourcePtr& Source() const { return m_pSource; }
    void SetSource(RcpByteSourcePtr source) { m_pSource = std::move(source); }

    // Bytes still to be read, or -1 when the device cannot tell.
    qint64 BytesLeft() const { return m_nTotal < 0 ? -1 : m_nTotal - Position(); }
    // Bytes read or written so far.
    qint64 Position() const { return m_nBase + (m_pCur - m_pData); }
    // Throws an early end when count records of at least minBytes each cannot
    // fit in what is left, so a damaged count costs nothing.
    void CheckCount(qint64 count, qint64 minBytes) const;

    // What reading may build in memory, in bytes; negative means no limit.
    // Records read are charged against it (see ChargeMemory), and a read
    // that would go past it stops with ArchiveException::memory.
    void SetMemoryLimit(qint64 bytes) { m_nMemoryLeft = bytes; }
    void ChargeMemory(qint64 bytes)
    {
        if (m_nMemoryLeft >= 0 && (m_nMemoryLeft -= bytes) < 0)
            ThrowOutOfMemory();
    }
    // Charges bytes when they fit in what is left; false (nothing charged) when not.
    bool TryChargeMemory(qint64 bytes)
    {
        if (m_nMemoryLeft >= 0 && bytes > m_nMemoryLeft)
            return false;
        if (m_nMemoryLeft >= 0)
            m_nMemoryLeft -= bytes;
        return true;
    }
    // Refuses at once count records of bytesEach when they cannot fit.
    void CheckMemoryFor(qint64 count, qint64 bytesEach) const;
    // What one record of the given size takes on the heap.
    static qint64 HeapCost(qint64 objectSize) { return (objectSize + 8 + 15) & ~qint64(15); }

    // Reports progress to the hook about every kBufferSize bytes; total is
    // what the hook is told the whole is (-1: unknown).
    void SetProgressHook(ProgressHook hook, qint64 total);
    // Calls the hook when it is due; throws ArchiveException::cancelled when
    // the hook asks to stop.
    void Tick()
    {
        if (Position() >= m_nNextReport)
            ReportProgress();
    }

private:
    // Flushes, then doubles the buffer, up to kBufferSize, until n bytes fit.
    void MakeRoom(qsizetype n);
    void WriteLength(quint32 length);
    quint32 ReadLength(bool* wide);
    // Makes at least need bytes (need <= kBufferSize) readable at m_pCur, or
    // as many as are left; returns how many are readable.
    qsizetype Refill(qsizetype need);
    void ReportProgress();
    // Room for size more bytes of text in the current block, or a new one.
    char* TextRoom(qint64 size, bool wide);
    [[noreturn]] void ThrowDeviceError(int errnoValue) const;
    [[noreturn]] static void ThrowOutOfMemory();

    QIODevice& m_device;
    Mode m_mode;
    QString m_strPath;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_nCapacity = 0; // size of m_buffer; a store starts small
    QByteArray m_source;      // the bytes of a QBuffer read in place
    const char* m_pData = nullptr; // start of the bytes at hand
    char* m_pCur = nullptr;   // next byte to read or write
    char* m_pEnd = nullptr;   // end of the bytes read, or of the room to write
    qint64 m_nBase = 0;       // file position of m_pData
    qint64 m_nTotal = -1;     // bytes the device holds from where reading began
    bool m_bDeviceDone = false; // all of the device's bytes are at hand
    qint64 m_nMemoryLeft = -1;
    RcpText::Block* m_pTextBlock = nullptr; // the block ReadText fills
    RcpText::Block* m_pSpareBlock = nullptr; // the one filled before, kept for use again
    qint64 m_nTextUsed = 0;
    qint64 m_nTextBlockSize = -1;
    qint64 m_nRecordsEnd = -1;
    RcpByteSourcePtr m_pSource;
    ProgressHook m_progress;
    qint64 m_nProgressTotal = -1;
    qint64 m_nNextReport = std::numeric_limits<qint64>::max();
};
