#pragma once

#include "model/RcpBook.h"
#include "storage/CollectionExtension.h"

#include <vector>

class Archive;
class SavedPlaces;

// Writes the extension after the last book: the magic and version before
// the first chunk, the record chunks as they come, then the pictures' bytes
// and the end chunk at Finish, so a collection that has no extras is written
// exactly as version 1 writes it.
class ExtensionWriter
{
public:
    // places, when given, is told where the pictures and kept chunks went.
    explicit ExtensionWriter(Archive& ar, SavedPlaces* places = nullptr) : m_ar(ar), m_pPlaces(places) {}

    // The extras of book record n, and of recipe record n, in file order;
    // the pictures' bytes follow all of them, copied from the file they lie
    // in without passing through memory where possible.
    void AddBook(qint64 n, const RcpBookExtras& extras);
    void AddRecipe(qint64 n, const RcpRecipeExtras& extras);
    // Chunks this program does not know, kept from the file read.
    void AddKept(const CollectionExtension::KeptChunks& kept);
    // Every chunk of the extension of a collection just read, for the same
    // records written again in the same order: chunks that do not read, or
    // for records it does not have, are left out, as are chunks this
    // program does not know unless they are marked safe to copy. The picture
    // chunks are copied as they are, so the record chunks that place their
    // pictures there are too.
    void CopyFrom(const CollectionExtension::Origin& origin);
    void Finish();

private:
    void Begin();
    void Header(quint32 type, quint32 length, quint32 crc);
    void Record(quint32 type, qint64 n, const QByteArray& fields);
    // Places the pictures after those placed so far: their offsets.
    std::vector<qint64> Queue(const std::vector<RcpPicture>& pictures);
    void Raw(const RcpByteSource& source, const CollectionExtension::Chunk& chunk);
    void WritePictures();

    Archive& m_ar;
    SavedPlaces* m_pPlaces;
    qint64 m_nStart = -1;
    // The pictures placed, to be written at Finish, and their bytes so far
    // (after those of the picture chunks copied).
    std::vector<RcpPicture> m_pictures;
    qint64 m_nPictureBytes = 0;
};

// The extension of the books' extras, after the books themselves, with the
// chunks kept from the file read when given.
void WriteExtension(Archive& ar, const RcpBookList& books, const CollectionExtension::KeptChunks* kept = nullptr,
                    SavedPlaces* places = nullptr);
