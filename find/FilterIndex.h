#pragma once

#include "model/CollectionFolder.h"
#include "find/FilterSegment.h"
#include "find/RecipeFinder.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// What the tree's filter looks through: a still picture of a collection,
// taken on the window thread (Take: records and their texts, which share the
// collection's bytes and so cost little), and word postings built from it
// anywhere (Build), in runs of consecutive recipes (FilterSegment). Finding
// (Find) needs no records, only the picture, and so runs on any thread while
// the collection changes; a picture older than the collection is thrown
// away, never used. A picture taken after a change shares the postings of
// every run the change left as it was.
class FilterIndex
{
public:
    struct Folder {
        RcpBookNode* record;
        RcpText name;
        std::uint32_t parent;     // kNone for a book
        std::uint32_t firstEntry; // its own recipes follow on from here
        std::uint32_t order;      // after the chapters below it, as the entries run
    };
    using Entry = FilterEntry;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // A scan of every text is split over threads, each taking at least so
    // many recipes.
    static constexpr std::uint32_t kEntriesPerThread = 20000;
    static constexpr unsigned kMaxScanThreads = 8;
    // Runs end where a record's address says so, not at fixed counts, so a
    // recipe added or taken away moves the ends of no other run.
    static constexpr std::uint32_t kMinSegment = 4096;
    static constexpr std::uint32_t kSegmentEndMask = 0x3FFF;
    static constexpr std::uint32_t kMaxSegment = 65536;

    // The recipes of the collection below root, in the tree's order. The
    // postings of previous, an earlier picture of the same collection, are
    // shared where its runs hold the same recipes with the same texts.
    static std::shared_ptr<FilterIndex> Take(const CollectionFolder& root,
                                             std::shared_ptr<const FilterIndex> previous = nullptr);
    // The picture after row of parent changed its name, texts, rating or
    // extras (and nothing else changed since previous was taken): previous's
    // runs again, that row's read anew; null when previous does not know
    // the row. Costs a run, not the collection.
    static std::shared_ptr<FilterIndex> Changed(std::shared_ptr<const FilterIndex> previous,
                                                const CollectionFolder& parent, int row);
    // The same for recipe rows first..last of parent about to be taken
    // away, or just put in.
    static std::shared_ptr<FilterIndex> RecipesRemoved(std::shared_ptr<const FilterIndex> previous,
                                                       const CollectionFolder& parent, int first, int last);
    static std::shared_ptr<FilterIndex> RecipesInserted(std::shared_ptr<const FilterIndex> previous,
                                                        const CollectionFolder& parent, int first, int last);
    // Builds the postings of the names, and with texts those of the other
    // texts and tags too, once, whichever thread asks first; another asking
    // meanwhile waits for it.
    void Build(bool texts = false);
    bool IsBuilt() const { return m_bBuilt.load(std::memory_order_acquire); }
    bool AreTextsBuilt() const { return m_bTextsBuilt.load(std::memory_order_acquire); }

    struct Result {
        std::vector<std::uint32_t> entries; // in the tree's order
        bool typos = false;                 // found only with a typo forgiven
        bool cancelled = false;
    };
    // The entries that answer query: through the postings when those it
    // needs are built, else by reading every recipe in turn. A typo is
    // forgiven only when nothing is found without.
    Result Find(const FindQuery& query, RecipeFinder::Scope scope, WordStemmer& stemmer,
                const std::atomic<bool>* cancel = nullptr) const;

    const std::vector<Folder>& Folders() const { return m_folders; }
    std::uint32_t EntryCount() const { return m_nEntries; }
    const Entry& EntryAt(std::uint32_t entry) const;
    const std::vector<FilterSegment>& Segments() const { return m_segments; }
    // How many runs took their postings from the previous picture.
    size_t SharedSegments() const { return m_nShared; }
    // Bytes the postings hold, roughly.
    size_t MemoryUse() const;

private:
    Result FindInSegments(const FindQuery& query, RecipeFinder::Scope scope, bool typos,
                          const std::atomic<bool>* cancel) const;
    Result Scan(const FindQuery& query, RecipeFinder::Scope scope, bool typos, WordStemmer& stemmer,
                const std::atomic<bool>* cancel) const;
    void ShareWithPrevious();
    // What a picture made from previous shares postings with: previous once
    // it is built, else what previous itself would have shared with.
    static std::shared_ptr<const FilterIndex> SharingSource(std::shared_ptr<const FilterIndex> previous);
    // previous with its entries from position on, count of them, replaced
    // by added, read from folder's records.
    static std::shared_ptr<FilterIndex> Splice(std::shared_ptr<const FilterIndex> previous, std::uint32_t folder,
                                               std::uint32_t position, std::uint32_t count,
                                               const std::vector<Entry>& added);
    // The folder's number in the picture, kNone for the root, or false
    // when the picture does not know it.
    bool FolderId(const CollectionFolder& folder, std::uint32_t& id) const;
    // For recipe rows first..last of parent: the folder's number and where
    // the first of them is (or would be) in the picture; false when the
    // picture does not know the folder or they are not recipe rows.
    bool RecipeRowsAt(const CollectionFolder& parent, int first, int last, std::uint32_t& folder,
                      std::uint32_t& position) const;
    // Appends entries as runs, ending where Take would.
    void AddRuns(std::uint32_t first, std::vector<Entry> entries);

    std::vector<Folder> m_folders;
    QHash<const RcpBook*, std::uint32_t> m_folderIds;
    std::vector<FilterSegment> m_segments;
    std::uint32_t m_nEntries = 0;
    std::shared_ptr<const FilterIndex> m_pPrevious; // until its postings are shared
    size_t m_nShared = 0;
    mutable std::mutex m_buildLock;
    std::atomic<bool> m_bBuilt{false};
    std::atomic<bool> m_bTextsBuilt{false};
};
