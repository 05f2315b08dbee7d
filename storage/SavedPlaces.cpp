/*
 * Notes where a save wrote each picture and kept chunk, then points the records in memory at those
 * places. Rebind pairs them by position, so the Add calls must follow the order in which it walks
 * them, and it does nothing until SetSource has given a source.
 */
#include "storage/SavedPlaces.h"

#include "storage/FileOrder.h"

void SavedPlaces::AddPicture(const RcpPicture& picture, qint64 offset)
{
    m_pictures.push_back({offset, picture.Size(), picture.Crc()});
}

void SavedPlaces::AddKept(qint64 offset)
{
    m_kept.push_back(offset);
}

void SavedPlaces::Rebind(RcpBookList& books, CollectionExtension::KeptChunks* kept) const
{
    if (!m_pSource)
        return;
    size_t next = 0;
    const auto rebind = [&](std::vector<RcpPicture>& pictures) {
        for (RcpPicture& picture : pictures) {
            if (next >= m_pictures.size())
                return;
            // The place is used up even when the picture differs, so one changed picture does not
            // shift the pairing of those after it.
            const Place& place = m_pictures[next++];
            if (place.size == picture.Size() && place.crc == picture.Crc())
                picture = RcpPicture::InSource(picture.m_strType, m_pSource, place.offset, place.size, place.crc,
                                               picture.m_strCaption);
        }
    };
    qint64 b = 0;
    qint64 r = 0;
    for (RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        WalkInFileOrder(
            *book, b, r,
            [&](qint64, RcpBook& x) {
                if (x.m_pExtras)
                    rebind(x.m_pExtras->m_pictures);
            },
            [&](qint64, Recipe& x) {
                if (x.m_pExtras)
                    rebind(x.m_pExtras->m_pictures);
            });
    // Chunks have no size or CRC to compare here, so a differing count leaves all of them as they
    // were.
    if (!kept || kept->size() != m_kept.size())
        return;
    for (size_t i = 0; i < m_kept.size(); ++i) {
        (*kept)[i].chunk.offset = m_kept[i];
        (*kept)[i].source = m_pSource;
    }
}
