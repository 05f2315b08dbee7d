#pragma once

#include "model/RcpExtras.h"
#include "model/RcpExtrasCodec.h"
#include "storage/ExtensionReader.h"

#include <memory>
#include <vector>

class Archive;
class CollectionSink;

// Hands the records of a collection read the extras its extension holds for
// them, as the reader meets the records: the record chunks come in the
// order of their records, so one chunk read ahead is all that waits. A
// chunk for a record already passed (out of order), for a record the file
// does not have, or one that does not read, is dropped and counted; so is a
// picture whose bytes are not where its record says.
class ExtrasMerge
{
public:
    // memory: where what the extras take is charged. kept, when given, gets
    // the chunks this program does not know that a save may keep.
    ExtrasMerge(ExtensionReader& reader, Archive& memory, CollectionExtension::Losses& losses,
                CollectionExtension::KeptChunks* kept = nullptr);

    // The extras of book record n, the recipes met so far being recipesMet;
    // null when it has none.
    std::unique_ptr<RcpBookExtras> TakeBook(qint64 n, qint64 recipesMet);
    std::unique_ptr<RcpRecipeExtras> TakeRecipe(qint64 n, qint64 booksMet);
    // After the last record: what is left goes to late when given and it is
    // for one of the records (books, recipes) read, else it is lost.
    void Finish(qint64 books, qint64 recipes, CollectionSink* late);

private:
    // Reads up to the next record chunk that reads; false at the end.
    bool Fill();
    bool NextChunk(CollectionExtension::Chunk& chunk);
    // Gives the pictures decoded their bytes' places in the file.
    void PlacePictures(std::vector<RcpPicture>& pictures);
    void DropHead();

    ExtensionReader& m_reader;
    Archive& m_memory;
    CollectionExtension::Losses& m_losses;
    CollectionExtension::KeptChunks* m_pKept;
    std::vector<RcpExtrasCodec::PicturePlace> m_places;
    bool m_bHead = false;
    bool m_bHeadRecipe = false;
    qint64 m_nHead = 0;
    std::unique_ptr<RcpRecipeExtras> m_pRecipe;
    std::unique_ptr<RcpBookExtras> m_pBook;
};
