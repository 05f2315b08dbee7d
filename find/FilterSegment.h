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

// The word postings of a run of consecutive recipes of the picture: of
// their names, and (built only when a find needs them) of the ingredient
// lines, the method and notes, and the tags. The parts are shared with the
// same run of a later picture, so a change rebuilds only the runs it
// touched.
class FilterSegment
{
public:
    FilterSegment(std::uint32_t first, std::uint32_t count) : m_nFirst(first), m_nCount(count) {}

    std::uint32_t First() const { return m_nFirst; }
    std::uint32_t Count() const { return m_nCount; }

    bool HasNames() const { return m_pNames != nullptr; }
    bool HasTexts() const { return m_pTexts != nullptr; }
    void BuildNames(const std::vector<FilterEntry>& entries, WordStemmer& stemmer);
    void BuildTexts(const std::vector<FilterEntry>& entries, WordStemmer& stemmer);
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
    std::shared_ptr<const Names> m_pNames;
    std::shared_ptr<const Texts> m_pTexts;
};
