#include "storage/Archive.h"

#include "storage/ArchiveException.h"
#include "storage/BufferByteSource.h"
#include "model/CodePage1251.h"
#include "storage/FileException.h"
#include "storage/HeapGrowth.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Longest length prefix value that still fits the 16-bit form; 0xFFFE marks a
// wide string and 0xFFFF a 32-bit length.
constexpr quint32 kMaxWordLength = 0xFFFD;
// The longest length prefix: FF, FFFF and a 32-bit length.
constexpr qsizetype kMaxPrefix = 7;
// The largest block of texts a read fills; a larger input takes several.
constexpr qint64 kMaxTextBlock = qint64(1) << 30;

inline quint16 Word(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint16(b[0] | (b[1] << 8));
}

inline quint32 DWord(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

inline char* PutWord(char* p, quint16 value)
{
    p[0] = char(value & 0xFF);
    p[1] = char(value >> 8);
    return p + 2;
}

inline char* PutDWord(char* p, quint32 value)
{
    p[0] = char(value & 0xFF);
    p[1] = char((value >> 8) & 0xFF);
    p[2] = char((value >> 16) & 0xFF);
    p[3] = char(value >> 24);
    return p + 4;
}

// The length prefix of an 8-bit string; returns the end of what it wrote.
inline char* PutLength(char* p, quint32 length)
{
    if (length < 0xFF) {
        *p = char(length);
        return p + 1;
    }
    *p++ = char(0xFF);
    if (length <= kMaxWordLength)
        return PutWord(p, quint16(length));
    return PutDWord(PutWord(p, 0xFFFF), length);
}


} // namespace

Archive::Archive(QIODevice& device, Mode mode) : m_device(device), m_mode(mode)
{
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        m_strPath = file->fileName();
    auto* buffer = qobject_cast<QBuffer*>(&device);
    if (mode == load && buffer && buffer->isReadable()) {
        // The bytes are in memory already: read them where they are.
        m_source = buffer->data();
        const qint64 at = std::min<qint64>(buffer->pos(), m_source.size());
        m_pData = m_source.constData() + at;
        m_pCur = const_cast<char*>(m_pData);
        m_pEnd = const_cast<char*>(m_source.constData() + m_source.size());
        m_nTotal = m_source.size() - at;
        m_bDeviceDone = true;
        m_pSource = std::make_shared<BufferByteSource>(m_source, at);
        return;
    }
    // A store grows its buffer as the bytes come, so writing something small
    // costs little; a load reads in full blocks.
    m_nCapacity = mode == store ? 4096 : kBufferSize;
    m_buffer.reset(new char[size_t(m_nCapacity)]);
    m_pData = m_buffer.get();
    m_pCur = m_buffer.get();
    m_pEnd = mode == store ? m_pCur + m_nCapacity : m_pCur;
    if (mode == load && !device.isSequential())
        m_nTotal = std::max<qint64>(0, device.size() - device.pos());
}

Archive::~Archive()
{
    if (m_pTextBlock)
        m_pTextBlock->Unref();
    if (m_pSpareBlock)
        m_pSpareBlock->Unref();
}

void Archive::ThrowDeviceError(int errnoValue) const
{
    const auto* file = qobject_cast<const QFileDevice*>(&m_device);
    const QFileDevice::FileError error = file ? file->error() : QFileDevice::UnspecifiedError;
    throw FileException(FileException::CauseFromDevice(error, errnoValue), m_strPath);
}

void Archive::ThrowOutOfMemory()
{
    throw ArchiveException(ArchiveException::memory);
}

void Archive::Flush()
{
    if (m_mode != store)
        return;
    const qint64 size = m_pCur - m_pData;
    if (size > 0) {
        errno = 0;
        const qint64 written = m_device.write(m_pData, size);
        const int err = errno;
        if (written != size)
            ThrowDeviceError(err);
    }
    m_nBase += size;
    m_pCur = m_buffer.get();
}

void Archive::MakeRoom(qsizetype n)
{
    Flush();
    // Each time the buffer fills it doubles, up to the block size: a large
    // save is written a block at a time, not a page at a time.
    if (m_nCapacity >= kBufferSize)
        return;
    do
        m_nCapacity *= 2;
    while (m_nCapacity < n && m_nCapacity < kBufferSize);
    m_buffer.reset(new char[size_t(m_nCapacity)]);
    m_pData = m_buffer.get();
    m_pCur = m_buffer.get();
    m_pEnd = m_pCur + m_nCapacity;
}

void Archive::Write(const char* data, qint64 size)
{
    Q_ASSERT(m_mode == store);
    while (size > 0) {
        if (m_pCur == m_pEnd)
            MakeRoom(std::min<qint64>(size, kBufferSize));
        const qint64 n = std::min<qint64>(size, m_pEnd - m_pCur);
        std::memcpy(m_pCur, data, size_t(n));
        m_pCur += n;
        data += n;
        size -= n;
    }
}

void Archive::CopyFrom(const RcpByteSource& source, qint64 offset, qint64 size)
{
    Q_ASSERT(m_mode == store);
    Flush();
    auto* file = qobject_cast<QFileDevice*>(&m_device);
    const int to = file ? file->handle() : -1;
    const int from = source.Descriptor();
    // Pieces of at most 64 MB, so progress is told and a stop is heard.
    constexpr qint64 kPiece = qint64(64) << 20;
    if (to >= 0 && from >= 0) {
        const qint64 at = file->pos();
        qint64 copied = 0;
        loff_t in = offset;
        while (copied < size) {
            const ssize_t n = ::copy_file_range(from, &in, to, nullptr, size_t(std::min(size - copied, kPiece)), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // another file system, or none that copies: through memory below
            copied += n;
            m_nBase += n;
            Tick();
        }
        // The device learns where the file now ends.
        if (copied > 0 && !file->seek(at + copied))
            ThrowDeviceError(errno);
        offset += copied;
        size -= copied;
    }
    QByteArray piece;
    while (size > 0) {
        const qint64 n = std::min(size, kBufferSize);
        piece.resize(qsizetype(n));
        if (!source.ReadAt(offset, piece.data(), n))
            throw FileException(FileException::hardIO, m_strPath);
        Write(piece.constData(), n);
        offset += n;
        size -= n;
        Tick();
    }
}

void Archive::WriteWord(quint16 value)
{
    if (m_pEnd - m_pCur < 2)
        MakeRoom(2);
    m_pCur = PutWord(m_pCur, value);
}

void Archive::WriteDWord(quint32 value)
{
    if (m_pEnd - m_pCur < 4)
        MakeRoom(4);
    m_pCur = PutDWord(m_pCur, value);
}

void Archive::WriteLength(quint32 length)
{
    if (m_pEnd - m_pCur < kMaxPrefix)
        MakeRoom(kMaxPrefix);
    m_pCur = PutLength(m_pCur, length);
}

void Archive::WriteText(const RcpText& text)
{
    if (!text.IsWide()) {
        WriteLength(quint32(text.Bytes()));
        Write(text.Data(), text.Bytes());
        return;
    }
    WriteByte(0xFF);
    WriteWord(0xFFFE);
    WriteLength(quint32(text.size()));
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        Write(text.Data(), text.Bytes());
    } else {
        const char16_t* units = text.Wide();
        for (qsizetype i = 0; i < text.size(); ++i)
            WriteWord(units[i]);
    }
}

qsizetype Archive::Refill(qsizetype need)
{
    qsizetype have = m_pEnd - m_pCur;
    if (have >= need || m_bDeviceDone)
        return have;
    // Keep what is left at the front, then fill the rest of the block.
    char* buffer = m_buffer.get();
    std::memmove(buffer, m_pCur, size_t(have));
    m_nBase += m_pCur - m_pData;
    m_pData = buffer;
    m_pCur = buffer;
    m_pEnd = buffer + have;
    while (have < need) {
        errno = 0;
        const qint64 n = m_device.read(m_pEnd, kBufferSize - have);
        const int err = errno;
        if (n < 0)
            ThrowDeviceError(err);
        if (n == 0) {
            m_bDeviceDone = true;
            break;
        }
        m_pEnd += n;
        have += qsizetype(n);
    }
    return have;
}

void Archive::Read(char* data, qint64 size)
{
    Q_ASSERT(m_mode == load);
    while (size > 0) {
        qsizetype have = m_pEnd - m_pCur;
        if (have == 0 && (have = Refill(1)) == 0)
            throw ArchiveException(ArchiveException::endOfFile);
        const qint64 n = std::min<qint64>(size, have);
        std::memcpy(data, m_pCur, size_t(n));
        m_pCur += n;
        data += n;
        size -= n;
    }
}

quint16 Archive::ReadWord()
{
    if (m_pEnd - m_pCur >= 2 || Refill(2) >= 2) {
        const quint16 value = Word(m_pCur);
        m_pCur += 2;
        return value;
    }
    throw ArchiveException(ArchiveException::endOfFile);
}

quint32 Archive::ReadDWord()
{
    if (m_pEnd - m_pCur >= 4 || Refill(4) >= 4) {
        const quint32 value = DWord(m_pCur);
        m_pCur += 4;
        return value;
    }
    throw ArchiveException(ArchiveException::endOfFile);
}

void Archive::CheckCount(qint64 count, qint64 minBytes) const
{
    const qint64 left = BytesLeft();
    if (left >= 0 && count > 0 && count > left / minBytes)
        throw ArchiveException(ArchiveException::endOfFile);
}

void Archive::CheckMemoryFor(qint64 count, qint64 bytesEach) const
{
    if (m_nMemoryLeft >= 0 && count > 0 && count > m_nMemoryLeft / bytesEach)
        ThrowOutOfMemory();
}

quint32 Archive::ReadLength(bool* wide)
{
    *wide = false;
    const quint8 first = ReadByte();
    if (first < 0xFF)
        return first;
    quint16 word = ReadWord();
    if (word == 0xFFFE) {
        *wide = true;
        const quint8 units = ReadByte();
        if (units < 0xFF)
            return units;
        word = ReadWord();
        // A wide marker inside a wide string's own length makes no sense.
        if (word == 0xFFFE)
            throw ArchiveException(ArchiveException::generic);
    }
    if (word != 0xFFFF)
        return word;
    return ReadDWord();
}

char* Archive::TextRoom(qint64 size, bool wide)
{
    if (m_pTextBlock && wide)
        m_nTextUsed += m_nTextUsed & 1; // UTF-16 starts at an even place
    if (m_pTextBlock && m_nTextUsed + size > m_pTextBlock->Capacity()) {
        // A reader that keeps one record at a time holds texts in at most
        // two blocks: the one before this may be free by now.
        if (!m_pTextBlock->IsOnlyReference() && m_pSpareBlock && m_pSpareBlock->IsOnlyReference())
            std::swap(m_pTextBlock, m_pSpareBlock);
        if (m_pTextBlock->IsOnlyReference()) {
            // Every text of it is gone: fill it again.
            m_nTextUsed = 0;
        } else {
            if (m_pSpareBlock)
                m_pSpareBlock->Unref();
            m_pSpareBlock = m_pTextBlock;
            m_pTextBlock = nullptr;
        }
    }
    if (!m_pTextBlock || m_nTextUsed + size > m_pTextBlock->Capacity()) {
        qint64 capacity = m_nTextBlockSize;
        if (capacity < 0) {
            // Every text still to come fits in what is left of the input.
            qint64 left = BytesLeft();
            if (m_nRecordsEnd >= 0 && left >= 0)
                left = std::min(left, std::max<qint64>(0, m_nRecordsEnd - Position()));
            capacity = left >= 0 ? std::min<qint64>(left + size, kMaxTextBlock) : kBufferSize;
        }
        capacity = std::max(capacity, size);
        ChargeMemory(capacity);
        RcpText::Block* block =
            RcpText::Block::Place(HeapGrowth::AllocateLarge(sizeof(RcpText::Block) + size_t(capacity)), capacity);
        if (m_pTextBlock)
            m_pTextBlock->Unref();
        m_pTextBlock = block;
        m_nTextUsed = 0;
    }
    return m_pTextBlock->Bytes() + m_nTextUsed;
}

RcpText Archive::ReadText()
{
    bool wide;
    const quint32 length = ReadLength(&wide);
    if (length == 0)
        return RcpText();
    const qint64 bytes = qint64(length) * (wide ? 2 : 1);
    const qint64 left = BytesLeft();
    if (left >= 0 && bytes > left)
        throw ArchiveException(ArchiveException::endOfFile);
    if (left < 0 && bytes > kBufferSize) {
        // Of a pipe, a long text takes memory only as its bytes arrive.
        QByteArray data;
        for (qint64 done = 0; done < bytes;) {
            const qint64 n = std::min<qint64>(bytes - done, kBufferSize);
            if (done + n > RcpText::kMaxBytes)
                ThrowOutOfMemory();
            ChargeMemory(n);
            data.resize(qsizetype(done + n));
            Read(data.data() + done, n);
            done += n;
        }
        char* to = TextRoom(bytes, wide);
        std::memcpy(to, data.constData(), size_t(bytes));
    } else {
        if (bytes > RcpText::kMaxBytes)
            ThrowOutOfMemory();
        Read(TextRoom(bytes, wide), bytes);
    }
    char* to = m_pTextBlock->Bytes() + m_nTextUsed;
    if (wide) {
        auto* units = reinterpret_cast<char16_t*>(to);
        if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
            qFromLittleEndian<quint16>(to, length, units);
        // Another program may have written the wide form of a text the code
        // page holds; it is kept 8-bit, encoded forward in place (each byte
        // lands before the unit it comes from) once every unit is known to fit.
        bool fits = true;
        for (quint32 i = 0; i < length && fits; ++i) {
            unsigned char byte;
            fits = CodePage1251::FromUnicode(units[i], &byte);
        }
        if (fits) {
            CodePage1251::EncodeInto(units, length, to);
            wide = false;
        }
    }
    const qint64 used = wide ? bytes : length;
    RcpText text = RcpText::InBlock(m_pTextBlock, m_nTextUsed, used, wide);
    m_nTextUsed += used;
    return text;
}

void Archive::SetProgressHook(ProgressHook hook, qint64 total)
{
    m_progress = std::move(hook);
    m_nProgressTotal = total;
    m_nNextReport = m_progress ? Position() : std::numeric_limits<qint64>::max();
}

void Archive::ReportProgress()
{
    const qint64 at = Position();
    m_nNextReport = at + kBufferSize;
    if (m_progress && !m_progress(at, m_nProgressTotal))
        throw ArchiveException(ArchiveException::cancelled);
}
