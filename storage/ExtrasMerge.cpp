/*
 * Pairs the chunks of an extension, read once from front to back, with the records a reader meets
 * in file order. Fill decodes the next usable record chunk into a single head, shared by books and
 * recipes. TakeBook and TakeRecipe hand that head over, leave it waiting or drop it, going by its
 * number, so callers must ask with rising numbers and current counts. Finish empties what is left
 * after the last record, and whatever is dropped on the way is counted in the caller's Losses.
 */
#include "storage/ExtrasMerge.h"

#include "model/RcpExtrasCodec.h"
#include "storage/Archive.h"
#include "storage/CollectionSink.h"

using namespace CollectionExtension;

ExtrasMerge::ExtrasMerge(ExtensionReader& reader, Archive& memory, Losses& losses, KeptChunks* kept)
    : m_reader(reader), m_memory(memory), m_losses(losses), m_pKept(kept)
{
    // Must come before the first Fill, because PlacePictures asks the reader to locate bytes in
    // picture chunks that may lie beyond the record chunk being decoded.
    m_reader.IndexPictures(&m_memory);
}

bool ExtrasMerge::NextChunk(Chunk& chunk)
{
    if (m_reader.Next(chunk))
        return true;
    // Next gives false both at a proper end and at a break; only the break counts as a lost end.
    if (m_reader.Broken())
        m_losses.end = true;
    return false;
}

void ExtrasMerge::PlacePictures(std::vector<RcpPicture>& pictures)
{
    // Closes the gaps in place: placed never runs ahead of i, so no entry is overwritten before it
    // is read. With three pictures of which the second cannot be located, the third moves to index
    // 1, one loss is counted and the size becomes 2. Pictures beyond the end of m_places are lost
    // too.
    size_t placed = 0;
    for (size_t i = 0; i < pictures.size() && i < m_places.size(); ++i) {
        const RcpExtrasCodec::PicturePlace& place = m_places[i];
        const qint64 offset = m_reader.Locate(place.offset, place.size);
        if (offset < 0)
            continue;
        pictures[placed++] = RcpPicture::InSource(pictures[i].m_strType, m_reader.Source(), offset, place.size,
                                                  place.crc, pictures[i].m_strCaption);
    }
    m_losses.pictures += int(pictures.size() - placed);
    pictures.resize(placed);
}

bool ExtrasMerge::Fill()
{
    // A head nobody has taken answers again, so a caller may be refused it many times without
    // another chunk being read.
    if (m_bHead)
        return true;
    Chunk chunk;
    QByteArray payload;
    while (NextChunk(chunk)) {
        if (chunk.type == kRecipeExtras || chunk.type == kBookExtras) {
            const bool recipe = chunk.type == kRecipeExtras;
            // The payload starts with a four-byte record number, so a shorter one cannot be read
            // and counts as lost.
            bool read = m_reader.Payload(chunk, payload) && payload.size() >= 4;
            qint64 number = 0;
            if (read) {
                const auto* b = reinterpret_cast<const uchar*>(payload.constData());
                // Lowest byte first: 2C 01 00 00 is record 300. The bytes are widened unsigned, so
                // a high last byte does not make the number negative.
                number = qint64(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
                // Charged before decoding allocates anything: a payload of 1000 bytes counts as
                // 2000 on top of the record object. Books are charged by the size of the recipe
                // extras as well.
                m_memory.ChargeMemory(Archive::HeapCost(qint64(sizeof(RcpRecipeExtras))) + 2 * payload.size());
                const char* fields = payload.constData() + 4;
                const qsizetype size = payload.size() - 4;
                if (recipe) {
                    m_pRecipe = std::make_unique<RcpRecipeExtras>();
                    read = RcpExtrasCodec::Decode(fields, size, *m_pRecipe, RcpExtrasCodec::Pictures::placed, &m_places);
                } else {
                    m_pBook = std::make_unique<RcpBookExtras>();
                    read = RcpExtrasCodec::Decode(fields, size, *m_pBook, RcpExtrasCodec::Pictures::placed, &m_places);
                }
            }
            if (!read) {
                // A failed decode may leave a half-filled object, so both are cleared; reading
                // goes on, and one bad chunk costs only its own record.
                ++(recipe ? m_losses.recipes : m_losses.books);
                m_pRecipe.reset();
                m_pBook.reset();
                continue;
            }
            // m_places describes the chunk just decoded, so the pictures must be placed before
            // Fill decodes another.
            PlacePictures(recipe ? m_pRecipe->m_pictures : m_pBook->m_pictures);
            m_bHead = true;
            m_bHeadRecipe = recipe;
            m_nHead = number;
            return true;
        }
        if (chunk.type == kPicture)
            continue; // read from when a picture is looked at
        // An unknown critical chunk is a loss to report. Others are kept only when a list was
        // given, they are marked safe to copy and the list has room; only the chunk and its source
        // are stored, not the payload.
        if (IsCritical(chunk.type))
            ++m_losses.unknown;
        else if (m_pKept && IsSafeToCopy(chunk.type) && qsizetype(m_pKept->size()) < kMaxKeptChunks)
            m_pKept->push_back({chunk, m_reader.Source()});
        // Other chunks a reader of this version does not know it passes over.
    }
    return false;
}

void ExtrasMerge::DropHead()
{
    ++(m_bHeadRecipe ? m_losses.recipes : m_losses.books);
    m_bHead = false;
    m_pRecipe.reset();
    m_pBook.reset();
}

std::unique_ptr<RcpBookExtras> ExtrasMerge::TakeBook(qint64 n, qint64 recipesMet)
{
    while (Fill()) {
        // The head may be of either kind, so each is measured against its own count. For book 3
        // with 10 recipes met, recipe 9 and book 2 are behind and dropped, recipe 10 and book 4
        // wait for a later call, and book 3 is handed over.
        const bool passed = m_bHeadRecipe ? m_nHead < recipesMet : m_nHead < n;
        if (passed) {
            DropHead();
            continue;
        }
        if (m_bHeadRecipe || m_nHead > n)
            return nullptr;
        m_bHead = false;
        return std::move(m_pBook);
    }
    return nullptr;
}

std::unique_ptr<RcpRecipeExtras> ExtrasMerge::TakeRecipe(qint64 n, qint64 booksMet)
{
    while (Fill()) {
        // The same test with the roles exchanged: a recipe is behind when below n, a book when
        // below the number of books met.
        const bool passed = m_bHeadRecipe ? m_nHead < n : m_nHead < booksMet;
        if (passed) {
            DropHead();
            continue;
        }
        if (!m_bHeadRecipe || m_nHead > n)
            return nullptr;
        m_bHead = false;
        return std::move(m_pRecipe);
    }
    return nullptr;
}

void ExtrasMerge::Finish(qint64 books, qint64 recipes, CollectionSink* late)
{
    while (Fill()) {
        // Record numbers start at 0, so with 5 recipes read number 4 still has a record and 5 does
        // not. The extras are destroyed right after the call, so the sink must take what it needs
        // during it.
        if (late && m_bHeadRecipe && m_nHead < recipes) {
            late->LateRecipeExtras(m_nHead, *m_pRecipe);
        } else if (late && !m_bHeadRecipe && m_nHead < books) {
            late->LateBookExtras(m_nHead, *m_pBook);
        } else {
            DropHead();
            continue;
        }
        m_bHead = false;
        m_pRecipe.reset();
        m_pBook.reset();
    }
}
