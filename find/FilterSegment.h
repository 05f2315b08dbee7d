#pragma once

#include "find/RecipeFinder.h"
#include "find/WordPostings.h"
#include "model/RcpText.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/RcpBook.h"
class WordStemmer;

// A recipe as the filter's picture holds it: its record (only to name it,
// never read off the window thread) and its texts, which share the
// collection's bytes.
struct FilterEntry {
    RecipeNode* record;
    std::uint32_t folder;
    RcpText name;
    RcpText ingredients;
    RcpText method;
    RcpText notes;
    QStringList tags;

    // The same record with the very same texts: what was indexed for one
    // holds for the other.
    bool IsSameAs(const FilterEntry& other) const;
};

// A run of consecutive recipes of the picture, with the word postings of
// their names and (built only when a find needs them) of the ingredient
// lines, the method and notes, and the tags. The recipes and the postings
// are shared with the same run of a later picture, so a change rebuilds only
// the runs it touched.
class FilterSegment
{
public:
    using Entries = std::vector<FilterEntry>;
    FilterSegment(std::uint32_t first, std::shared_ptr<const Entries> entries)
        : m_nFirst(first), m_nCount(std::uint32_t(entries->size())), m_pEntries(std::move(entries))
    {
    }

    // The number of the run's first recipe in the picture.
    std::uint32_t First() const { return m_nFirst; }
    std::uint32_t Count() const { return m_nCount; }
    const Entries& Recipes() const { return *m_pEntries; }
    const std::shared_ptr<const Entries>& SharedRecipes() const { return m_pEntries; }

    bool HasNames() const { return m_pNames != nullptr; }
    bool HasTexts() const { return m_pTexts != nullptr; }
    void BuildNames(WordStemmer& stemmer);
    void BuildTexts(WordStemmer& stemmer);
    // True when other holds the same recipes with the same texts.
    bool HoldsTheSameAs(const FilterSegment& other) const;
    // Takes the parts other has built for the same recipes.
    void Adopt(const FilterSegment& other);

    // Appends the entries of the run that answer query, ascending; the parts
    // the query needs are built.
    void Find(const FindQuery& query, RecipeFinder::Scope scope, bool typos, std::vector<std::uint32_t>& found) const;
    // Whether query can be answered from the names alone.
    static bool NeedsTexts(const FindQuery& query, RecipeFinder::Scope scope);

    size_t MemoryUse() const;

private:
    struct Names {
        WordPostings words;
    };
    struct Texts {
        WordPostings lineWords;             // by line of the ingredients
        std::vector<std::uint32_t> lineEntry; // per line, its recipe in the run
        WordPostings otherWords;            // method and notes, by recipe
        WordPostings tags;                  // whole tags, folded, by recipe
    };
    using Bits = std::vector<std::uint64_t>;

    // The recipes of the run with an ingredient line holding every term.
    Bits ItemMatches(const FindQuery::Item& item, bool typos) const;

    std::uint32_t m_nFirst;
    std::uint32_t m_nCount;
    std::shared_ptr<const Entries> m_pEntries;
    std::shared_ptr<const Names> m_pNames;
    std::shared_ptr<const Texts> m_pTexts;
};
