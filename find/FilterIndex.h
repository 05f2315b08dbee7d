#pragma once

#include "model/CollectionFolder.h"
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
// collection's bytes and so cost little), and an index of the words of the
// names, built from it anywhere (Build). Finding (Find) needs no records,
// only the picture, and so runs on any thread while the collection changes;
// a picture older than the collection is thrown away, never used.
class FilterIndex
{
public:
    struct Folder {
        RcpBookNode* record;
        RcpText name;
        std::uint32_t parent; // kNone for a book
    };
    struct Entry {
        RecipeNode* record;
        std::uint32_t folder;
        RcpText name;
        RcpText ingredients;
        RcpText method;
        RcpText notes;
        QStringList tags;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // A scan of every text is split over threads, each taking at least so
    // many recipes.
    static constexpr std::uint32_t kEntriesPerThread = 20000;
    static constexpr unsigned kMaxScanThreads = 8;

    // The recipes of the collection below root, in the tree's order.
    static std::shared_ptr<FilterIndex> Take(const CollectionFolder& root);
    // Indexes the words of the names, once, whichever thread asks first;
    // another asking meanwhile waits for it.
    void Build();
    bool IsBuilt() const { return m_bBuilt.load(std::memory_order_acquire); }

    struct Result {
        std::vector<std::uint32_t> entries; // in the tree's order
        bool typos = false;                 // found only with a typo forgiven
        bool cancelled = false;
    };
    // The entries that answer query, in the names (through the index) or in
    // every text and tag (each recipe read in turn). A typo is forgiven only
    // when nothing is found without.
    Result Find(const FindQuery& query, RecipeFinder::Scope scope, WordStemmer& stemmer,
                const std::atomic<bool>* cancel = nullptr) const;

    const std::vector<Folder>& Folders() const { return m_folders; }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    using Bits = std::vector<std::uint64_t>;
    // The entries with a name word that matches term, as bits.
    Bits NameMatches(const FindQuery::Term& term, bool typos, WordStemmer& stemmer) const;
    Result FindInNames(const FindQuery& query, bool typos, WordStemmer& stemmer, const std::atomic<bool>* cancel) const;
    Result Scan(const FindQuery& query, RecipeFinder::Scope scope, bool typos, WordStemmer& stemmer,
                const std::atomic<bool>* cancel) const;
    // Whether an entry also answers the parts of query the index does not
    // hold: the tags and the ingredients.
    bool PassesRest(RecipeFinder& rest, const Entry& entry) const;

    std::vector<Folder> m_folders;
    std::vector<Entry> m_entries;

    struct Word {
        QString text;
        QString stem;
        std::vector<std::uint32_t> entries;
    };
    std::vector<Word> m_words;
    QHash<QString, std::vector<std::uint32_t>> m_byStem; // stem -> words
    std::vector<std::uint32_t> m_sorted;                 // words in the order of their text
    std::mutex m_buildLock;
    std::atomic<bool> m_bBuilt{false};
};
