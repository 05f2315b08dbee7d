#pragma once

#include "model/RcpExtras.h"
#include "storage/ExtensionReader.h"

#include <memory>

class Archive;
class CollectionSink;

// Hands the records of a collection read the extras its extension holds for
// them, as the reader meets the records: the record chunks come in the
// order of their records, so one chunk read ahead is all that waits. A
// chunk for a record already passed (out of order), for a record the file
// does not have, or one that does not read, is dropped and counted.
class ExtrasMerge
{
public:
    // memory: where what the extras take is charged.
    ExtrasMerge(ExtensionReader& reader, Archive& memory, CollectionExtension::Losses& losses)
        : m_reader(reader), m_memory(memory), m_losses(losses)
    {
    }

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
    // Places the pictures' bytes from the picture chunks that follow.
    void PlacePictures(std::vector<RcpPicture>& pictures);
    // Passes over the picture chunks of a record chunk that was dropped.
    void SkipPictures();
    void DropHead();

    ExtensionReader& m_reader;
    Archive& m_memory;
    CollectionExtension::Losses& m_losses;
    CollectionExtension::Chunk m_pushed;
    bool m_bPushed = false;
    bool m_bHead = false;
    bool m_bHeadRecipe = false;
    qint64 m_nHead = 0;
    std::unique_ptr<RcpRecipeExtras> m_pRecipe;
    std::unique_ptr<RcpBookExtras> m_pBook;
};
