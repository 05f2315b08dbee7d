#include "storage/ExtensionWriter.h"

#include "model/Crc32.h"
#include "model/RcpExtrasCodec.h"
#include "storage/Archive.h"
#include "storage/ExtensionReader.h"
#include "storage/FileOrder.h"

#include <limits>

using namespace CollectionExtension;

namespace {

void PutDWord(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

} // namespace

void ExtensionWriter::Begin()
{
    if (m_nStart >= 0)
        return;
    m_nStart = m_ar.Position();
    m_ar.Write(kMagic, sizeof kMagic);
    m_ar.WriteWord(kVersion);
}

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

void ExtensionWriter::Record(quint32 type, qint64 n, const QByteArray& fields, const std::vector<RcpPicture>& pictures)
{
    QByteArray payload;
    payload.reserve(fields.size() + 4);
    PutDWord(payload, quint32(n));
    payload.append(fields);
    Header(type, quint32(payload.size()), ChunkCrc(type, Crc32(payload.constData(), payload.size()), payload.size()));
    m_ar.Write(payload.constData(), payload.size());
    for (const RcpPicture& picture : pictures) {
        Header(kPicture, quint32(picture.Size()), ChunkCrc(kPicture, picture.Crc(), picture.Size()));
        if (picture.IsInSource())
            m_ar.CopyFrom(*picture.Source(), picture.Offset(), picture.Size());
        else
            m_ar.Write(picture.BytesInMemory().constData(), picture.BytesInMemory().size());
    }
}

void ExtensionWriter::AddBook(qint64 n, const RcpBookExtras& extras)
{
    QByteArray fields;
    RcpExtrasCodec::Encode(extras, fields, RcpExtrasCodec::Pictures::described);
    Record(kBookExtras, n, fields, extras.m_pictures);
}

void ExtensionWriter::AddRecipe(qint64 n, const RcpRecipeExtras& extras)
{
    QByteArray fields;
    RcpExtrasCodec::Encode(extras, fields, RcpExtrasCodec::Pictures::described);
    Record(kRecipeExtras, n, fields, extras.m_pictures);
}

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
    Chunk pushed;
    bool havePushed = false;
    const auto next = [&](Chunk& chunk) {
        if (havePushed) {
            havePushed = false;
            chunk = pushed;
            return true;
        }
        return reader.Next(chunk);
    };
    // The picture chunks after a record chunk, up to count of them.
    const auto pictures = [&](qsizetype count) {
        std::vector<Chunk> found;
        Chunk chunk;
        while (qsizetype(found.size()) < count && next(chunk)) {
            if (chunk.type != kPicture) {
                pushed = chunk;
                havePushed = true;
                break;
            }
            if (chunk.length > kMaxPicture)
                break;
            found.push_back(chunk);
        }
        return found;
    };
    Chunk chunk;
    QByteArray payload;
    while (next(chunk)) {
        if (chunk.type == kRecipeExtras || chunk.type == kBookExtras) {
            const bool recipe = chunk.type == kRecipeExtras;
            RcpRecipeExtras recipeExtras;
            RcpBookExtras bookExtras;
            qint64 n = -1;
            if (reader.Payload(chunk, payload) && payload.size() >= 4) {
                const auto* b = reinterpret_cast<const uchar*>(payload.constData());
                n = qint64(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
                const char* fields = payload.constData() + 4;
                const bool read = recipe
                    ? RcpExtrasCodec::Decode(fields, payload.size() - 4, recipeExtras, RcpExtrasCodec::Pictures::described)
                    : RcpExtrasCodec::Decode(fields, payload.size() - 4, bookExtras, RcpExtrasCodec::Pictures::described);
                if (!read || n >= (recipe ? origin.recipes : origin.books))
                    n = -1;
            }
            std::vector<RcpPicture>& described = recipe ? recipeExtras.m_pictures : bookExtras.m_pictures;
            // A record that does not read takes its pictures with it.
            const std::vector<Chunk> found = pictures(n < 0 ? std::numeric_limits<qsizetype>::max() : qsizetype(described.size()));
            if (n < 0)
                continue;
            if (found.size() == described.size()) {
                // Whole: copied as it is, fields this program does not know included.
                Header(chunk.type, chunk.length, chunk.crc);
                m_ar.Write(payload.constData(), payload.size());
                for (const Chunk& picture : found)
                    Raw(*origin.source, picture);
                continue;
            }
            // Some pictures are gone: the record says so.
            for (size_t i = 0; i < found.size(); ++i)
                described[i] = RcpPicture::InSource(described[i].m_strType, origin.source, found[i].offset,
                                                    found[i].length, PayloadCrc(kPicture, found[i].crc, found[i].length),
                                                    described[i].m_strCaption);
            described.resize(found.size());
            if (recipe)
                AddRecipe(n, recipeExtras);
            else
                AddBook(n, bookExtras);
        } else if (chunk.type != kPicture && !IsCritical(chunk.type) && IsSafeToCopy(chunk.type)) {
            Raw(*origin.source, chunk);
        }
    }
}

void ExtensionWriter::Finish()
{
    if (m_nStart < 0)
        return;
    QByteArray payload;
    PutDWord(payload, quint32(quint64(m_nStart)));
    PutDWord(payload, quint32(quint64(m_nStart) >> 32));
    Header(kEnd, 8, ChunkCrc(kEnd, Crc32(payload.constData(), payload.size()), 8));
    m_ar.Write(payload.constData(), payload.size());
}

void WriteExtension(Archive& ar, const RcpBookList& books)
{
    ExtensionWriter writer(ar);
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
    writer.Finish();
}
