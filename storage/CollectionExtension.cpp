/*
 * Works out chunk checksums and words the message about lost data. A chunk's CRC starts with its
 * type, so it can be made from the payload's bytes or from the payload's CRC alone. DescribeLosses
 * stands apart and only turns counts into text.
 */
#include "storage/CollectionExtension.h"

#include "model/Crc32.h"

#include <QStringList>

namespace CollectionExtension {

namespace {

quint32 TypeCrc(quint32 type)
{
    // Highest byte first, as Type packs the letters, so the machine's byte order does not matter.
    const char letters[4] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
    return Crc32(letters, 4);
}

} // namespace

quint32 ChunkCrc(quint32 type, quint32 payloadCrc, qint64 length)
{
    return Crc32Combine(TypeCrc(type), payloadCrc, length);
}

quint32 ChunkCrcOf(quint32 type, const char* payload, qint64 length)
{
    return Crc32(payload, length, TypeCrc(type));
}

// Undoes ChunkCrc: with the same type and length, the payload CRC given there comes out here.
quint32 PayloadCrc(quint32 type, quint32 chunkCrc, qint64 length)
{
    // The combination is linear in the second CRC: take the type's part out.
    return chunkCrc ^ Crc32Combine(TypeCrc(type), 0, length);
}

QString DescribeLosses(const Losses& losses, const QString& fileName)
{
    if (!losses.Any())
        return QString();
    const auto count = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    QStringList lost;
    if (losses.recipes)
        lost << QStringLiteral("the pictures, tags and details of ") + count(losses.recipes, "recipe", "recipes");
    if (losses.books)
        lost << QStringLiteral("the pictures and descriptions of ")
                + count(losses.books, "book or chapter", "books or chapters");
    if (losses.pictures)
        lost << count(losses.pictures, "picture", "pictures");
    if (losses.unknown)
        lost << count(losses.unknown, "part this version cannot read", "parts this version cannot read");
    if (losses.all)
        lost = QStringList{QStringLiteral("all of the data after the last book")};
    // Any() was true, so with nothing listed only end can be set.
    if (lost.isEmpty())
        lost << QStringLiteral("the end of the data after the last book");
    // One arg call fills both places, so a %2 in the file name is left as it is.
    return QStringLiteral("Some of the extra data of %1 is damaged and was dropped: %2. Its books and recipes "
                          "were read.")
        .arg(fileName, lost.join(QStringLiteral(", ")));
}

} // namespace CollectionExtension
