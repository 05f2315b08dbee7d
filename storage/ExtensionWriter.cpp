/*
 * Writes an extension to an archive: a header, record chunks, picture chunks and an end chunk.
 * Records name their pictures by place in the joined bytes of the picture chunks, so adding a
 * record only queues its pictures and hands out places, and Finish writes the bytes later in the
 * same order. CopyFrom carries over an earlier extension and sets the count of picture bytes anew,
 * so it has to come before any AddBook or AddRecipe. Finish comes last.
 */
#include "storage/ExtensionWriter.h"

#include "model/Crc32.h"
#include "model/RcpExtrasCodec.h"
#include "storage/Archive.h"
#include "storage/ExtensionReader.h"
#include "storage/FileOrder.h"
#include "storage/SavedPlaces.h"

using namespace CollectionExtension;

namespace {

void PutDWord(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

quint32 DWordAt(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

} // namespace

void ExtensionWriter::Begin()
{
    // Called for each chunk header, but writes only the first time. An extension without chunks
    // therefore leaves nothing in the archive, and m_nStart at 0 or more means it has begun.
    if (m_nStart >= 0)
        return;
    m_nStart = m_ar.Position();
    m_ar.Write(kMagic, sizeof kMagic);
    m_ar.WriteWord(kVersion);
}

// The CRC goes out ahead of the payload, so callers must know it before they write the first
// payload byte.
void ExtensionWriter::Header(quint32 type, quint32 length, quint32 crc)
{
    Begin();
    m_ar.WriteByte(quint8(type >> 24));
    m_ar.WriteByte(quint8(type >> 16));
    m_ar.WriteByte(quint8(type >> 8));
    m_ar.WriteByte(quint8(type));
    m_ar.WriteDWord(length);
    m_ar.WriteDWord(crc);
}

// The payload is the number n in four bytes, then the encoded fields; CopyFrom takes it apart the
// same way.
void ExtensionWriter::Record(quint32 type, qint64 n, const QByteArray& fields)
{
    QByteArray payload;
    payload.reserve(fields.size() + 4);
    PutDWord(payload, quint32(n));
    payload.append(fields);
    Header(type, quint32(payload.size()), ChunkCrc(type, Crc32(payload.constData(), payload.size()), payload.size()));
    m_ar.Write(payload.constData(), payload.size());
}

// With 1000 bytes already counted, pictures of 300 and 200 bytes get the places 1000 and 1300, and
// the count becomes 1500. The places hold only because WritePictures keeps the order of the queue.
std::vector<qint64> ExtensionWriter::Queue(const std::vector<RcpPicture>& pictures)
{
    std::vector<qint64> offsets;
    offsets.reserve(pictures.size());
    for (const RcpPicture& picture : pictures) {
        offsets.push_back(m_nPictureBytes);
        m_nPictureBytes += picture.Size();
        m_pictures.push_back(picture);
    }
    return offsets;
}

void ExtensionWriter::AddBook(qint64 n, const RcpBookExtras& extras)
{
    // Queued before encoding, because the record has to contain the places.
    const std::vector<qint64> offsets = Queue(extras.m_pictures);
    QByteArray fields;
    RcpExtrasCodec::Encode(extras, fields, RcpExtrasCodec::Pictures::placed, &offsets);
    Record(kBookExtras, n, fields);
}

void ExtensionWriter::AddRecipe(qint64 n, const RcpRecipeExtras& extras)
{
    const std::vector<qint64> offsets = Queue(extras.m_pictures);
    QByteArray fields;
    RcpExtrasCodec::Encode(extras, fields, RcpExtrasCodec::Pictures::placed, &offsets);
    Record(kRecipeExtras, n, fields);
}

void ExtensionWriter::AddKept(const KeptChunks& kept)
{
    for (const KeptChunk& k : kept) {
        if (!k.source)
            continue;
        Header(k.chunk.type, k.chunk.length, k.chunk.crc);
        // Asked after the header is written, so the position is where the payload starts.
        if (m_pPlaces)
            m_pPlaces->AddKept(m_ar.Position());
        m_ar.CopyFrom(*k.source, k.chunk.offset, k.chunk.length);
    }
}

// The CRC is passed on as stored, not worked out again, so a payload that did not match it in the
// source does not match it in the copy either.
void ExtensionWriter::Raw(const RcpByteSource& source, const Chunk& chunk)
{
    Header(chunk.type, chunk.length, chunk.crc);
    m_ar.CopyFrom(source, chunk.offset, chunk.length);
}

void ExtensionWriter::CopyFrom(const Origin& origin)
{
    if (!origin.source || origin.start < 0)
        return;
    ExtensionReader reader(origin.source, origin.start);
    if (!reader.Open())
        return;
    // Fills the table for WholePictureChunks, WholePictureBytes and Locate below, without moving
    // the walk that follows.
    reader.IndexPictures(nullptr);
    // The whole picture chunks are copied as they are, in their order, so
    // their pictures keep their places; those of a chunk cut short go after
    // them, placed anew.
    const qsizetype wholeChunks = reader.WholePictureChunks();
    qsizetype pictureChunksMet = 0;
    // New places start behind the copied chunks: with 5000 bytes in whole chunks, a picture of 300
    // bytes taken from a cut chunk gets place 5000 and the next one 5300.
    m_nPictureBytes = reader.WholePictureBytes();
    Chunk chunk;
    QByteArray payload;
    std::vector<RcpExtrasCodec::PicturePlace> places;
    while (reader.Next(chunk)) {
        if (chunk.type == kPicture) {
            // Only the chunks counted in the table are copied; the places given out above allow
            // for no others.
            if (pictureChunksMet++ < wholeChunks)
                Raw(*origin.source, chunk);
            continue;
        }
        if (chunk.type != kRecipeExtras && chunk.type != kBookExtras) {
            // A chunk of another type is carried over only when its type marks it as not critical
            // and as safe to copy.
            if (!IsCritical(chunk.type) && IsSafeToCopy(chunk.type))
                Raw(*origin.source, chunk);
            continue;
        }
        const bool recipe = chunk.type == kRecipeExtras;
        if (!reader.Payload(chunk, payload) || payload.size() < 4)
            continue;
        const qint64 n = DWordAt(payload);
        RcpRecipeExtras recipeExtras;
        RcpBookExtras bookExtras;
        const char* fields = payload.constData() + 4;
        const bool read = recipe
            ? RcpExtrasCodec::Decode(fields, payload.size() - 4, recipeExtras, RcpExtrasCodec::Pictures::placed, &places)
            : RcpExtrasCodec::Decode(fields, payload.size() - 4, bookExtras, RcpExtrasCodec::Pictures::placed, &places);
        // Numbers start at 0, so with 10 recipes in the origin the last valid one is 9. A record
        // for an entry the origin does not have is dropped.
        if (!read || n >= (recipe ? origin.recipes : origin.books))
            continue;
        std::vector<RcpPicture>& pictures = recipe ? recipeExtras.m_pictures : bookExtras.m_pictures;
        // Where each picture's bytes will be: its place when its chunk is
        // copied, else after everything copied (-1: nowhere).
        std::vector<qint64> offsets;
        std::vector<RcpPicture> kept;
        // Stays true only while each picture is found in a whole chunk. A record without pictures
        // keeps it true and is copied unchanged.
        bool asItIs = true;
        for (size_t i = 0; i < pictures.size() && i < places.size(); ++i) {
            bool whole = false;
            const qint64 at = reader.Locate(places[i].offset, places[i].size, &whole);
            asItIs = asItIs && at >= 0 && whole;
            if (at < 0)
                continue;
            const RcpPicture picture = RcpPicture::InSource(pictures[i].m_strType, origin.source, at, places[i].size,
                                                            places[i].crc, pictures[i].m_strCaption);
            // Its chunk is copied in the same order, so the old place still holds. A picture from
            // a cut chunk is queued instead and gets a new place.
            if (whole) {
                offsets.push_back(places[i].offset);
            } else {
                offsets.push_back(m_nPictureBytes);
                m_nPictureBytes += picture.Size();
                m_pictures.push_back(picture);
            }
            kept.push_back(picture);
        }
        if (asItIs) {
            // Whole: copied as it is, fields this program does not know included.
            Header(chunk.type, chunk.length, chunk.crc);
            m_ar.Write(payload.constData(), payload.size());
            continue;
        }
        // Some pictures are gone or moved: the record says so.
        pictures = std::move(kept);
        // pictures refers into the extras, so the encoder now sees just the kept pictures, with
        // one entry in offsets for each. The length and CRC may differ from before, so Record
        // works them out again.
        QByteArray encoded;
        if (recipe)
            RcpExtrasCodec::Encode(recipeExtras, encoded, RcpExtrasCodec::Pictures::placed, &offsets);
        else
            RcpExtrasCodec::Encode(bookExtras, encoded, RcpExtrasCodec::Pictures::placed, &offsets);
        Record(chunk.type, n, encoded);
    }
}

void ExtensionWriter::WritePictures()
{
    size_t next = 0;
    while (next < m_pictures.size()) {
        // A chunk takes pictures up to its fill, and at least one.
        size_t end = next;
        qint64 length = 0;
        quint32 crc = 0;
        while (end < m_pictures.size()
               && (end == next || length + m_pictures[end].Size() <= kPictureChunkFill)) {
            // The CRC of the joined bytes comes from the CRCs and sizes of the single pictures, so
            // the header can be written without reading any picture first.
            crc = Crc32Combine(crc, m_pictures[end].Crc(), m_pictures[end].Size());
            length += m_pictures[end].Size();
            ++end;
        }
        Header(kPicture, quint32(length), ChunkCrc(kPicture, crc, length));
        // Pictures that lie one after another in one file are copied at once.
        const RcpByteSource* from = nullptr;
        // The run waiting to be copied: fromSize bytes at fromOffset of from. It is written only
        // when the next picture does not continue it, or at the end of the chunk.
        qint64 fromOffset = 0;
        qint64 fromSize = 0;
        const auto copy = [&] {
            if (fromSize > 0)
                m_ar.CopyFrom(*from, fromOffset, fromSize);
            from = nullptr;
            fromSize = 0;
        };
        for (; next < end; ++next) {
            const RcpPicture& picture = m_pictures[next];
            // The waiting run is not in the archive yet, so its size is added: at position 5000
            // with 300 bytes waiting, this picture will lie at 5300.
            if (m_pPlaces)
                m_pPlaces->AddPicture(picture, m_ar.Position() + fromSize);
            if (!picture.IsInSource()) {
                // The waiting run has to go out first, or the pictures would change order and
                // their places would be wrong.
                copy();
                m_ar.Write(picture.BytesInMemory().constData(), picture.BytesInMemory().size());
                continue;
            }
            // A run of 50 bytes at offset 100 is continued by a picture at 150 of the same source;
            // one at 160 starts a new run.
            if (from != picture.Source().get() || fromOffset + fromSize != picture.Offset()) {
                copy();
                from = picture.Source().get();
                fromOffset = picture.Offset();
            }
            fromSize += picture.Size();
        }
        copy();
    }
    m_pictures.clear();
}

void ExtensionWriter::Finish()
{
    // Comes before the test of m_nStart, since the picture chunks may be what begins the
    // extension. If nothing has begun by then, no end chunk is written either.
    WritePictures();
    if (m_nStart < 0)
        return;
    QByteArray payload;
    // The start goes out as low half, then high half, which is how ExtensionReader::FindStart
    // reads it from the end of the file.
    PutDWord(payload, quint32(quint64(m_nStart)));
    PutDWord(payload, quint32(quint64(m_nStart) >> 32));
    Header(kEnd, 8, ChunkCrc(kEnd, Crc32(payload.constData(), payload.size()), 8));
    m_ar.Write(payload.constData(), payload.size());
}

void WriteExtension(Archive& ar, const RcpBookList& books, const KeptChunks* kept, SavedPlaces* places)
{
    ExtensionWriter writer(ar, places);
    // One pair of counts serves the walks of all the books, and the numbers handed to the
    // callbacks tie each record to its book or recipe.
    qint64 bookCount = 0;
    qint64 recipeCount = 0;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext) {
        WalkInFileOrder(
            *book, bookCount, recipeCount,
            [&](qint64 n, const RcpBook& b) {
                if (const RcpBookExtras* extras = b.GetExtras())
                    writer.AddBook(n, *extras);
            },
            [&](qint64 n, const Recipe& r) {
                if (const RcpRecipeExtras* extras = r.GetExtras())
                    writer.AddRecipe(n, *extras);
            });
    }
    // Kept chunks go after the records and before the pictures that Finish writes, so a file cut
    // short loses its picture bytes before its records.
    if (kept)
        writer.AddKept(*kept);
    writer.Finish();
}
