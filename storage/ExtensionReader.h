#pragma once

#include "model/RcpByteSource.h"
#include "storage/CollectionExtension.h"

#include <QByteArray>

// Walks the chunks of a collection file's extension, one header at a time,
// reading a payload only when asked: a picture's bytes are passed over, so
// walking an extension of gigabytes of pictures reads little more than its
// headers. Keeps nothing but a small window of the source.
class ExtensionReader
{
public:
    ExtensionReader(RcpByteSourcePtr source, qint64 start) : m_pSource(std::move(source)), m_nAt(start) {}

    // Where the extension starts by the end chunk at the end of source, or
    // -1 when the source does not end with a whole one. Open tells whether
    // an extension is really there.
    static qint64 FindStart(const RcpByteSource& source);
    // True when the magic of an extension lies at offset.
    static bool StartsAt(const RcpByteSource& source, qint64 offset);

    // Reads the magic and the version; false when there is no extension
    // of a version this program reads.
    bool Open();
    // The next chunk's header, the end chunk excepted; false at the end
    // chunk or where no whole chunk follows (then Broken()).
    bool Next(CollectionExtension::Chunk& chunk);
    // The payload of a chunk of at most kMaxRecordChunk bytes, checked
    // against the CRC-32 of its header; false (and out empty) when it does
    // not match.
    bool Payload(const CollectionExtension::Chunk& chunk, QByteArray& out);

    // The chunks broke off before the end chunk.
    bool Broken() const { return m_bBroken; }
    const RcpByteSourcePtr& Source() const { return m_pSource; }
    qint64 Start() const { return m_nStart; }

private:
    // size bytes at offset from the window (filled again as needed); false past the end.
    bool Bytes(qint64 offset, qint64 size, char* out);

    RcpByteSourcePtr m_pSource;
    qint64 m_nAt;
    qint64 m_nStart = -1;
    bool m_bBroken = false;
    bool m_bEnded = false;
    QByteArray m_window;
    qint64 m_nWindowAt = -1;
};
