#pragma once

#include "model/RcpByteSource.h"

#include <QByteArray>
#include <QString>

// A picture of a recipe, book or chapter: its image bytes as a file holds
// them (JPEG, PNG or WebP), their type and a caption. The bytes are either
// in memory (a picture just added, or one recovered) or in a collection
// file, read when asked for: then the picture keeps a share of that file
// and only its place there, so a collection with many pictures costs
// nothing for those nobody looks at. Copies share the bytes either way.
// A save moves a record's pictures to the file it wrote, on the thread that
// owns the record: work on another thread takes a copy of the picture.
class RcpPicture
{
public:
    RcpPicture() = default;

    // A picture whose bytes are in memory.
    static RcpPicture FromBytes(const QString& type, const QByteArray& bytes, const QString& caption = QString());
    // A picture whose size bytes lie at offset in source, with their CRC-32.
    static RcpPicture InSource(const QString& type, RcpByteSourcePtr source, qint64 offset, qint64 size, quint32 crc,
                               const QString& caption = QString());

    // The MIME type of the bytes: image/jpeg, image/png or image/webp.
    QString m_strType;
    QString m_strCaption;

    qint64 Size() const { return m_nSize; }
    quint32 Crc() const { return m_nCrc; }
    // The bytes, read from the file when they are there; empty when the file
    // can no longer give them or gives other bytes than were written.
    QByteArray Bytes() const;

    bool IsInSource() const { return m_pSource != nullptr; }
    const RcpByteSourcePtr& Source() const { return m_pSource; }
    qint64 Offset() const { return m_nOffset; }
    // The bytes when they are in memory (empty when they are in a file).
    const QByteArray& BytesInMemory() const { return m_bytes; }

    // Reads the bytes of a picture in a file into memory, so that it needs
    // the file no more; false (and nothing changed) when they cannot be read.
    bool Load();

    // Same type, caption and bytes.
    friend bool operator==(const RcpPicture& a, const RcpPicture& b);
    friend bool operator!=(const RcpPicture& a, const RcpPicture& b) { return !(a == b); }

private:
    QByteArray m_bytes;
    RcpByteSourcePtr m_pSource;
    qint64 m_nOffset = 0;
    qint64 m_nSize = 0;
    quint32 m_nCrc = 0;
};
