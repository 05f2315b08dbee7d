#pragma once

#include "model/RcpBook.h"
#include "storage/CollectionExtension.h"

#include <vector>

// Where a save put the bytes the records read on demand: each picture's and
// each kept chunk's, in the order the writer met them. Once the file is in
// place, Rebind makes the records read them from the file just written, so
// that the version they were read from can go (and a file written over in
// place does not leave them reading other bytes).
class SavedPlaces
{
public:
    void AddPicture(const RcpPicture& picture, qint64 offset);
    void AddKept(qint64 offset);
    // The file as written; null when it cannot be read again (a pipe).
    void SetSource(RcpByteSourcePtr source) { m_pSource = std::move(source); }
    const RcpByteSourcePtr& Source() const { return m_pSource; }

    // books and kept: what was written, in the same order. A picture that
    // is not the one written there (another size or CRC) is left as it is.
    void Rebind(RcpBookList& books, CollectionExtension::KeptChunks* kept) const;

private:
    struct Place {
        qint64 offset;
        qint64 size;
        quint32 crc;
    };
    std::vector<Place> m_pictures;
    std::vector<qint64> m_kept;
    RcpByteSourcePtr m_pSource;
};
