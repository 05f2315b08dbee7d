#pragma once

#include "storage/Archive.h"
#include "storage/CollectionExtension.h"
#include "model/RcpBook.h"

#include <memory>

class CollectionSink;
class ExtensionReader;
class ExtrasMerge;

// Reads collection records from an archive and hands them to a sink as they
// come, through one recipe record and one book record reused throughout, so
// that reading keeps nothing itself however long the file is. Chapters nest
// to any depth without recursion. Progress and cancelling go through the
// archive's hook; what the sink throws, CollectionSink::Stop too, goes
// through to the caller.
class CollectionReader
{
public:
    // The bytes a collection file starts with.
    static constexpr char kMagic[4] = {'T', 'V', 'L', '\0'};

    CollectionReader(Archive& ar, CollectionSink& sink);
    ~CollectionReader();
    CollectionReader(const CollectionReader&) = delete;
    CollectionReader& operator=(const CollectionReader&) = delete;

    // For a sink that keeps every record: what one takes in memory. Counts
    // are then checked against the archive's memory limit, and each record
    // is charged to it, as its texts are, for the whole read.
    void ChargeRecords(qint64 bookCost, qint64 recipeCost);
    // For a sink that keeps nothing: the texts of each record on its own may
    // take this many bytes (negative: no limit), so what is charged does not
    // grow with the file.
    void LimitEachRecord(qint64 bytes);

    // The whole collection: fails with ArchiveException::notACollection when
    // the bytes do not start with the collection magic. The extension after
    // the last book (when the archive has a byte source to read it from)
    // gives each record its extras as it comes; what of it could not be read
    // is dropped and told by Losses.
    void ReadCollection();
    const CollectionExtension::Losses& Losses() const { return m_losses; }
    // Given before ReadCollection: gets the chunks of the extension this
    // program does not know and may keep when it saves the collection.
    void KeepUnknownChunks(CollectionExtension::KeptChunks* kept) { m_pKept = kept; }
    // One book record, with its chapters and recipes, at depth 0.
    void ReadBook();

private:
    // A count of records that follow; one that cannot fit in the bytes
    // left, or in the memory left, fails at once.
    qint32 ReadCount(qint64 minBytes, qint64 memoryEach);
    void StartRecord(qint64 cost);

    Archive& m_ar;
    CollectionSink& m_sink;
    qint64 m_nBookCost = 0;
    qint64 m_nRecipeCost = 0;
    qint64 m_nRecordLimit = -1;
    bool m_bLimitEach = false;
    RcpBook m_book;
    Recipe m_recipe;
    // Records met so far, in the file's order, for the extension's chunks.
    qint64 m_nBooks = 0;
    qint64 m_nRecipes = 0;
    std::unique_ptr<ExtensionReader> m_pExtension;
    std::unique_ptr<ExtrasMerge> m_pMerge;
    CollectionExtension::Losses m_losses;
    CollectionExtension::KeptChunks* m_pKept = nullptr;
};
