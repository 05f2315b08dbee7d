#pragma once

#include "model/RcpByteSource.h"
#include "storage/CollectionExtension.h"

#include <QByteArray>

class Archive;

#include <vector>

// Walks the chunks of a collection file's extension, one header at a time,
// reading a payload only when asked: the pictures' bytes are passed over, so
// walking an extension of gigabytes of pictures reads its record chunks and
// a header per picture chunk. Keeps a window of the source and the table of
// the picture chunks.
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

    // Walks the headers once on their own (before Next is first called) to
    // find the picture chunks, so that the records' pictures can be found
    // in them as the record chunks come. The table is charged to memory
    // (when given) and ends where that has no more.
    void IndexPictures(Archive* memory);
    // The offset in the source of the picture bytes at place, when they all
    // lie within one picture chunk the file holds; -1 when they do not. whole:
    // set to whether that chunk is whole (not cut off by the end of the file).
    qint64 Locate(qint64 offset, qint64 size, bool* whole = nullptr) const;
    // The picture chunks found whole, the first ones of the file, and their bytes.
    qsizetype WholePictureChunks() const
    {
        return qsizetype(m_pictureChunks.size()) - (!m_pictureChunks.empty() && !m_pictureChunks.back().whole);
    }
    qint64 WholePictureBytes() const { return m_nWholePictureBytes; }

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
    // The chunk the walk broke off at is a picture chunk cut by the end.
    bool m_bCutPicture = false;
    QByteArray m_window;
    qint64 m_nWindowAt = -1;
    // Each picture chunk: where it starts in the picture bytes, where its
    // payload lies in the source, and how much of it the source holds.
    struct PictureChunk {
        qint64 from;
        qint64 offset;
        qint64 length;
        bool whole;
    };
    std::vector<PictureChunk> m_pictureChunks;
    qint64 m_nWholePictureBytes = 0;
};
