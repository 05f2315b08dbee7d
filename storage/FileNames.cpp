/*
 * Cuts a file name to a byte length without splitting a character.
 */
#include "storage/FileNames.h"

#include <QtGlobal>

QByteArray FileNames::Shortened(const QByteArray& name, qsizetype room)
{
    if (name.size() <= room)
        return name;
    qsizetype cut = qMax<qsizetype>(room, 0);
    // Bytes of the form 10xxxxxx continue a character: "aé" with room 2 is cut to "a".
    while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80)
        --cut;
    return name.left(cut);
}
