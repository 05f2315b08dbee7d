#pragma once

#include "model/RcpBook.h"
#include "storage/CollectionExtension.h"

class Archive;

// Writes the extension after the last book: the magic and version before
// the first chunk and the end chunk at Finish, so a collection that has no
// extras is written exactly as version 1 writes it.
class ExtensionWriter
{
public:
    explicit ExtensionWriter(Archive& ar) : m_ar(ar) {}

    // The extras of book record n, and of recipe record n, in file order;
    // each picture's bytes go as a picture chunk after them, copied from
    // the file they lie in without passing through memory where possible.
    void AddBook(qint64 n, const RcpBookExtras& extras);
    void AddRecipe(qint64 n, const RcpRecipeExtras& extras);
    // Every chunk of the extension of a collection just read, for the same
    // records written again in the same order: chunks that do not read, or
    // for records it does not have, are left out, as are chunks this
    // program does not know unless they are marked safe to copy.
    void CopyFrom(const CollectionExtension::Origin& origin);
    void Finish();

private:
    void Begin();
    void Header(quint32 type, quint32 length, quint32 crc);
    void Record(quint32 type, qint64 n, const QByteArray& fields, const std::vector<RcpPicture>& pictures);
    void Raw(const RcpByteSource& source, const CollectionExtension::Chunk& chunk);

    Archive& m_ar;
    qint64 m_nStart = -1;
};

// The extension of the books' extras, after the books themselves.
void WriteExtension(Archive& ar, const RcpBookList& books);
