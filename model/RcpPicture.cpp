/*
 * Builds pictures from bytes in memory or from a place in a byte source, and hands the bytes out
 * the same way for both. A null m_pSource marks the in-memory form, and Bytes, Load and the
 * comparison branch on it. Load turns the second form into the first.
 */
#include "model/RcpPicture.h"

#include "model/Crc32.h"

#include <new>

RcpPicture RcpPicture::FromBytes(const QString& type, const QByteArray& bytes, const QString& caption)
{
    RcpPicture picture;
    picture.m_strType = type;
    picture.m_strCaption = caption;
    picture.m_bytes = bytes;
    picture.m_nSize = bytes.size();
    picture.m_nCrc = Crc32(bytes.constData(), bytes.size());
    return picture;
}

RcpPicture RcpPicture::InSource(const QString& type, RcpByteSourcePtr source, qint64 offset, qint64 size,
                                quint32 crc, const QString& caption)
{
    RcpPicture picture;
    picture.m_strType = type;
    picture.m_strCaption = caption;
    picture.m_pSource = std::move(source);
    picture.m_nOffset = offset;
    picture.m_nSize = size;
    picture.m_nCrc = crc;
    return picture;
}

QByteArray RcpPicture::Bytes() const
{
    if (!m_pSource)
        return m_bytes;
    QByteArray bytes;
    try {
        bytes.resize(qsizetype(m_nSize));
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
    // The CRC is checked on each read, so a file changed since gives an empty array, not wrong
    // bytes.
    if (!m_pSource->ReadAt(m_nOffset, bytes.data(), m_nSize) || Crc32(bytes.constData(), m_nSize) != m_nCrc)
        return QByteArray();
    return bytes;
}

bool RcpPicture::Load()
{
    if (!m_pSource)
        return true;
    const QByteArray bytes = Bytes();
    // An empty array means failure only when m_nSize is not zero, so the sizes are compared.
    if (bytes.size() != m_nSize)
        return false;
    m_bytes = bytes;
    m_pSource.reset();
    m_nOffset = 0;
    return true;
}

bool operator==(const RcpPicture& a, const RcpPicture& b)
{
    // These fields cost no file access, so bytes are read only when they all agree.
    if (a.m_strType != b.m_strType || a.m_strCaption != b.m_strCaption || a.m_nSize != b.m_nSize
        || a.m_nCrc != b.m_nCrc)
        return false;
    // The same place of the same file holds the same bytes.
    if (a.m_pSource && a.m_pSource == b.m_pSource && a.m_nOffset == b.m_nOffset)
        return true;
    if (!a.m_pSource && !b.m_pSource)
        return a.m_bytes == b.m_bytes;
    return a.Bytes() == b.Bytes();
}
