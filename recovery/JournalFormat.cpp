#include "recovery/JournalFormat.h"

#include "model/CodePage1251.h"
#include "model/CollectionFolder.h"
#include "model/Recipe.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <iterator>

namespace JournalFormat {

namespace {

void PutDWord(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

// Feeds the CRC in pieces small enough for zlib's length type.
uLong AddBytes(uLong crc, const char* data, qsizetype size)
{
    const auto* bytes = reinterpret_cast<const Bytef*>(data);
    while (size > 0) {
        const uInt chunk = uInt(std::min<qsizetype>(size, qsizetype(1) << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
    return crc;
}

uLong AddDWord(uLong crc, quint32 value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    return crc32(crc, reinterpret_cast<const Bytef*>(bytes), 4);
}

// A text as its number of UTF-16 units and those units, little-endian: the
// same for a text kept in code page 1251 and for one kept wide.
uLong AddText(uLong crc, const RcpText& text)
{
    crc = AddDWord(crc, quint32(text.size()));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (text.IsWide())
        return AddBytes(crc, text.Data(), text.Bytes());
#endif
    char16_t units[2048];
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype n = std::min<qsizetype>(text.size() - at, qsizetype(std::size(units)));
        if (text.IsWide())
            std::copy(text.Wide() + at, text.Wide() + at + n, units);
        else
            CodePage1251::DecodeInto(text.Data() + at, n, units);
        qToLittleEndian<quint16>(units, n, units);
        crc = AddBytes(crc, reinterpret_cast<const char*>(units), 2 * n);
        at += n;
    }
    return crc;
}

} // namespace

quint32 RecipeHash(const Recipe& recipe)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const RcpText* text : {&recipe.m_strName, &recipe.m_strIngredients, &recipe.m_strMethod, &recipe.m_strNotes})
        crc = AddText(crc, *text);
    return quint32(AddDWord(crc, quint32(quint16(recipe.m_nRating))));
}

quint32 FolderHash(const RcpText& name, int chapters, int recipes)
{
    uLong crc = AddText(crc32(0L, Z_NULL, 0), name);
    crc = AddDWord(crc, quint32(chapters));
    return quint32(AddDWord(crc, quint32(recipes)));
}

Target FolderTarget(const CollectionFolder& folder)
{
    const RcpText name = folder.IsRoot() ? RcpText() : folder.m_pBook->m_strName;
    return {name, FolderHash(name, folder.ChapterCount(), int(folder.m_recipes.size()))};
}

Target RowTarget(const CollectionFolder& parent, int row)
{
    if (const CollectionFolder* chapter = parent.ChapterAt(row))
        return FolderTarget(*chapter);
    if (const RecipeNode* recipe = parent.RecipeAt(row))
        return {recipe->m_strName, RecipeHash(*recipe)};
    // No such row: nothing matches, the change is refused anyway.
    return {};
}

quint32 Crc32(const char* data, qsizetype size)
{
    // zlib's: the same CRC-32, several times faster than a byte table, which
    // counts when a large paste is journalled on the window thread.
    return quint32(AddBytes(crc32(0L, Z_NULL, 0), data, size));
}

void AppendRecord(QByteArray& out, const QByteArray& payload)
{
    PutDWord(out, quint32(payload.size()));
    PutDWord(out, Crc32(payload.constData(), payload.size()));
    out.append(payload);
}

} // namespace JournalFormat
