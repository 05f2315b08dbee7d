#pragma once

#include "model/RcpByteSource.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// The extension of a collection file: what a recipe, book or chapter holds
// beyond the records of version 1, written after the last book, where every
// reader of version 1 stops. doc/collection-format.md describes it for
// other readers:
//
//   "TVLX", a version (2 bytes), then chunks, each its type (4 letters), the
//   length of its payload (4 bytes), the CRC-32 of its type and payload (4
//   bytes, as PNG has it: a damaged type is caught too) and the payload:
//   the records' chunks first, then the pictures' bytes; the last chunk,
//   XEND, holds where "TVLX" starts (8 bytes), so a reader finds the
//   extension from the end of the file.
//
// As in PNG, a lower-case first letter marks a chunk a reader may pass over
// when it does not know it (an upper-case one carries something the
// collection needs), and a lower-case last letter one a program that does
// not know it may keep when it saves the collection unchanged.
namespace CollectionExtension {

inline constexpr char kMagic[4] = {'T', 'V', 'L', 'X'};
inline constexpr quint16 kVersion = 1;
inline constexpr qint64 kHeaderSize = 6;
inline constexpr qint64 kChunkHeaderSize = 12;
inline constexpr qint64 kEndChunkSize = kChunkHeaderSize + 8;

constexpr quint32 Type(const char (&name)[5])
{
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 | quint32(quint8(name[2])) << 8
        | quint32(quint8(name[3]));
}

// The extras of the n-th recipe record of the file (4 bytes n, then the
// fields of RcpExtrasCodec with its pictures placed: each names where its
// bytes lie in the picture bytes, with their length and CRC-32).
inline constexpr quint32 kRecipeExtras = Type("rcpX");
// The same for the n-th book record (books and chapters counted together).
inline constexpr quint32 kBookExtras = Type("bokX");
// Picture bytes. The payloads of all picture chunks, one after another in
// the file's order, are the picture bytes the records' pictures are placed
// in; a picture lies within one chunk. They follow the record chunks, so
// that opening a file reads the small chunks and jumps over the pictures.
inline constexpr quint32 kPicture = Type("picX");
inline constexpr quint32 kEnd = Type("XEND");

inline bool IsCritical(quint32 type) { return !(type & 0x20000000u); }
inline bool IsSafeToCopy(quint32 type) { return type & 0x20u; }

// A record chunk may take this much; a picture this much. Anything longer
// is taken for damage.
inline constexpr quint32 kMaxRecordChunk = 16u << 20;
inline constexpr quint32 kMaxPicture = 256u << 20;
// A picture chunk this program writes takes pictures until the next would
// take it past this; a reader takes any length.
inline constexpr qint64 kPictureChunkFill = qint64(1) << 30;
// At most this many picture chunks are looked at, and this many chunks that
// this program does not know kept for a save.
inline constexpr qsizetype kMaxPictureChunks = qsizetype(1) << 20;
inline constexpr qsizetype kMaxKeptChunks = 1024;

// A chunk as found: its type, where its payload starts, and what its header says.
struct Chunk {
    quint32 type = 0;
    qint64 offset = 0;
    quint32 length = 0;
    quint32 crc = 0;
};

// What could not be read of an extension.
struct Losses {
    int recipes = 0;    // recipes whose extras were dropped
    int books = 0;      // books and chapters whose extras were dropped
    int pictures = 0;   // pictures without their bytes
    int unknown = 0;    // critical chunks this program does not know
    bool end = false;   // the chunks break off before their end
    bool all = false;   // nothing of it could be read
    // What the file's end named as the extension lay within the records (a
    // text that ends like one): it is none, and nothing was lost.
    bool misplaced = false;

    bool Any() const { return recipes || books || pictures || unknown || end || all; }
};

// A collection file just read, for a sink that writes it again: the source
// of its bytes, where its extension starts (-1: it has none), and how many
// book and recipe records it holds.
struct Origin {
    RcpByteSourcePtr source;
    qint64 start = -1;
    qint64 books = 0;
    qint64 recipes = 0;
};

// A chunk this program does not know but may keep when it saves the
// collection (ancillary and safe to copy), as it lies in the file read: its
// header and where its payload is. Its bytes are copied, never read, so its
// CRC goes along unchecked for a program that knows the chunk.
struct KeptChunk {
    Chunk chunk;
    RcpByteSourcePtr source;
};
using KeptChunks = std::vector<KeptChunk>;

// The CRC-32 a chunk's header holds for its type and payload, and the
// payload's own from it (a picture keeps that of its bytes alone).
quint32 ChunkCrc(quint32 type, quint32 payloadCrc, qint64 length);
// The same from the payload's bytes.
quint32 ChunkCrcOf(quint32 type, const char* payload, qint64 length);
quint32 PayloadCrc(quint32 type, quint32 chunkCrc, qint64 length);

// The one message that tells what was lost, naming the file; empty when nothing was.
QString DescribeLosses(const Losses& losses, const QString& fileName);

} // namespace CollectionExtension
