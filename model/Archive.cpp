/*
 * Stores and loads bytes, little-endian integers and length-prefixed strings on a QIODevice
 * through one buffer. When storing, m_nPos counts the bytes waiting in the buffer; when loading,
 * it is the read position and m_nEnd the end of the filled part. The typed calls all come down to
 * Write or Read, which flush or refill as needed, and failures leave as exceptions. A storing
 * caller has to call Flush at the end, as the destructor writes nothing.
 */
#include "model/Archive.h"

#include "model/ArchiveException.h"
#include "model/CodePage1251.h"
#include "model/FileException.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Longest length prefix value that still fits the 16-bit form; 0xFFFE marks a
// wide string and 0xFFFF a 32-bit length.
constexpr quint32 kMaxWordLength = 0xFFFD;
// Read a string of unknown size in pieces of this much, so memory follows
// the bytes actually present.
constexpr qint64 kReadChunk = 1 << 16;

} // namespace

Archive::Archive(QIODevice& device, Mode mode) : m_device(device), m_mode(mode)
{
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        m_strPath = file->fileName();
}

Archive::~Archive() = default;

// The caller saves errno right after the failed call, before other calls can change it. A device
// that isn't a file has no file error to ask for and counts as unspecified.
void Archive::ThrowDeviceError(int errnoValue) const
{
    const auto* file = qobject_cast<const QFileDevice*>(&m_device);
    const QFileDevice::FileError error = file ? file->error() : QFileDevice::UnspecifiedError;
    throw FileException(FileException::CauseFromDevice(error, errnoValue), m_strPath);
}

void Archive::Flush()
{
    if (m_mode != store || m_nPos == 0)
        return;
    // Cleared first, so a value left by an earlier call can't pass for the cause of this failure.
    errno = 0;
    const qint64 written = m_device.write(m_buffer, m_nPos);
    const int err = errno;
    // A short write is a failure too, and m_nPos is reset only after a full one.
    if (written != m_nPos)
        ThrowDeviceError(err);
    m_nPos = 0;
}

void Archive::Write(const char* data, qint64 size)
{
    Q_ASSERT(m_mode == store);
    while (size > 0) {
        // Flush empties the buffer or throws, so n is at least 1 and the loop ends.
        if (m_nPos == kBufferSize)
            Flush();
        const int n = int(std::min<qint64>(size, kBufferSize - m_nPos));
        std::memcpy(m_buffer + m_nPos, data, size_t(n));
        m_nPos += n;
        data += n;
        size -= n;
    }
}

void Archive::WriteByte(quint8 value)
{
    Write(reinterpret_cast<const char*>(&value), 1);
}

void Archive::WriteWord(quint16 value)
{
    const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
    Write(bytes, 2);
}

void Archive::WriteDWord(quint32 value)
{
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char(value >> 24)};
    Write(bytes, 4);
}

// 200 goes out as C8, 300 as FF 2C 01 and 70000 as FF FF FF 70 11 01 00. 255 already needs the
// longer form, because FF as the first byte is the escape.
void Archive::WriteLength(quint32 length)
{
    if (length < 0xFF) {
        WriteByte(quint8(length));
    } else if (length <= kMaxWordLength) {
        WriteByte(0xFF);
        WriteWord(quint16(length));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDWord(length);
    }
}

void Archive::WriteString(const QString& text)
{
    if (text.size() > qsizetype(0xFFFFFFFFu))
        throw ArchiveException(ArchiveException::memory);
    QByteArray bytes;
    if (CodePage1251::TryEncode(text, &bytes)) {
        WriteLength(quint32(bytes.size()));
        Write(bytes.constData(), bytes.size());
        return;
    }
    // A character the code page lacks: keep the text whole in UTF-16.
    WriteByte(0xFF);
    // The length after the marker counts UTF-16 units: a text of the single unit 0x00BD becomes FF
    // FE FF 01 BD 00.
    WriteWord(0xFFFE);
    WriteLength(quint32(text.size()));
    for (const QChar ch : text)
        WriteWord(ch.unicode());
}

void Archive::FillBuffer()
{
    errno = 0;
    const qint64 n = m_device.read(m_buffer, kBufferSize);
    const int err = errno;
    if (n < 0)
        ThrowDeviceError(err);
    m_nPos = 0;
    m_nEnd = int(n);
}

void Archive::Read(char* data, qint64 size)
{
    Q_ASSERT(m_mode == load);
    while (size > 0) {
        if (m_nPos == m_nEnd) {
            FillBuffer();
            // Bytes were asked for and none came. The part of data copied so far stays written.
            if (m_nEnd == 0)
                throw ArchiveException(ArchiveException::endOfFile);
        }
        const int n = int(std::min<qint64>(size, m_nEnd - m_nPos));
        std::memcpy(data, m_buffer + m_nPos, size_t(n));
        m_nPos += n;
        data += n;
        size -= n;
    }
}

quint8 Archive::ReadByte()
{
    unsigned char byte;
    Read(reinterpret_cast<char*>(&byte), 1);
    return byte;
}

quint16 Archive::ReadWord()
{
    unsigned char b[2];
    Read(reinterpret_cast<char*>(b), 2);
    return quint16(b[0] | (b[1] << 8));
}

quint32 Archive::ReadDWord()
{
    unsigned char b[4];
    Read(reinterpret_cast<char*>(b), 4);
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

// The device stands past what the buffer took in, so the unread part is added back: after a fill
// of 100 bytes and a read of 4, 96 of them still count. A sequential device can't tell, hence -1.
qint64 Archive::BytesLeft() const
{
    if (m_device.isSequential())
        return -1;
    const qint64 buffered = m_mode == load ? m_nEnd - m_nPos : 0;
    return std::max<qint64>(0, m_device.size() - m_device.pos()) + buffered;
}

// Divides rather than multiplies, so a huge count can't overflow: with 10 bytes left and minBytes
// 4, the limit is 2 and a count of 3 is refused. minBytes must be above zero.
void Archive::CheckCount(qint64 count, qint64 minBytes) const
{
    const qint64 left = BytesLeft();
    if (left >= 0 && count > 0 && count > left / minBytes)
        throw ArchiveException(ArchiveException::endOfFile);
}

QByteArray Archive::ReadBytes(qint64 size)
{
    // A length greater than the data fails here, before any memory is reserved for it.
    const qint64 left = BytesLeft();
    if (left >= 0 && size > left)
        throw ArchiveException(ArchiveException::endOfFile);
    QByteArray bytes;
    if (left >= 0) {
        bytes.resize(size);
        Read(bytes.data(), size);
        return bytes;
    }
    // Unknown size: grow only as the bytes arrive.
    while (bytes.size() < size) {
        const qint64 n = std::min(kReadChunk, size - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + n);
        Read(bytes.data() + at, n);
    }
    return bytes;
}

// Reverses WriteLength. With wide set the result counts UTF-16 units, otherwise bytes.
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

QString Archive::ReadString()
{
    bool wide;
    const quint32 length = ReadLength(&wide);
    if (!wide)
        return CodePage1251::Decode(ReadBytes(length));
    // Widened before doubling, since twice the length may not fit in 32 bits.
    const QByteArray bytes = ReadBytes(qint64(length) * 2);
    QString text(qsizetype(length), Qt::Uninitialized);
    QChar* out = text.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (quint32 i = 0; i < length; ++i)
        out[i] = QChar(char16_t(in[2 * i] | (in[2 * i + 1] << 8)));
    return text;
}

// Tests before counting: a constructor that throws gets no destructor call, so the depth must
// still be unchanged then.
Archive::NestingGuard::NestingGuard(Archive& ar) : m_ar(ar)
{
    if (m_ar.m_nDepth >= kMaxNesting)
        throw ArchiveException(ArchiveException::tooDeep);
    ++m_ar.m_nDepth;
}
