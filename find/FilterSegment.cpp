/*
 * Answers a find for one run of recipes with bitsets, one bit per recipe and 64 to a word: the
 * conditions of the query each yield a set, and the sets are intersected. They come from word
 * postings that BuildNames and BuildTexts make, or that Adopt takes from a segment for which
 * HoldsTheSameAs is true. Find doesn't check for the postings it reads, so the names must be there
 * for a query with words, and the texts whenever NeedsTexts is true. Recipes are numbered from the
 * start of the run; only the numbers Find hands out include m_nFirst.
 */
#include "find/FilterSegment.h"

#include "find/TextFolding.h"

namespace {

// Compares where the bytes lie, not the characters, so long texts cost no more than short ones.
// Equal texts in separate buffers count as different, which only means indexing them again.
bool SameText(const RcpText& a, const RcpText& b)
{
    return a.Data() == b.Data() && a.Bytes() == b.Bytes() && a.size() == b.size();
}

void Set(std::vector<std::uint64_t>& bits, std::uint32_t i)
{
    bits[i >> 6] |= std::uint64_t(1) << (i & 63);
}

// Every bit of the first count set.
std::vector<std::uint64_t> AllOf(std::uint32_t count)
{
    std::vector<std::uint64_t> bits((count + 63) / 64, ~std::uint64_t(0));
    // Cuts the last word to the bits in use: count 70 gives two words, the second (1 << 6) - 1.
    // Stray bits would later be read as lines or recipes that don't exist.
    if (count % 64)
        bits.back() = (std::uint64_t(1) << (count % 64)) - 1;
    return bits;
}

} // namespace

bool FilterEntry::IsSameAs(const FilterEntry& other) const
{
    return record == other.record && SameText(name, other.name) && SameText(ingredients, other.ingredients)
        && SameText(method, other.method) && SameText(notes, other.notes) && tags == other.tags;
}

void FilterSegment::BuildNames(WordStemmer& stemmer)
{
    WordPostings::Builder words;
    // Posted under the number within the run, not the picture, so the postings still hold when the
    // run starts elsewhere.
    for (std::uint32_t e = 0; e < m_nCount; ++e)
        TextFolding::ForEachWord((*m_pEntries)[e].name.ToString(), [&](const QString& word) { words.Add(e, word); });
    auto names = std::make_shared<Names>();
    names->words = words.Finish(stemmer);
    m_pNames = std::move(names);
}

void FilterSegment::BuildTexts(WordStemmer& stemmer)
{
    auto texts = std::make_shared<Texts>();
    WordPostings::Builder lines;
    WordPostings::Builder others;
    WordPostings::Builder tags;
    for (std::uint32_t e = 0; e < m_nCount; ++e) {
        const FilterEntry& entry = (*m_pEntries)[e];
        // A line without a word has no number, as the finder skips it too.
        const QString ingredients = entry.ingredients.ToString();
        for (QStringView line : QStringView(ingredients).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The id is used up only if the line is pushed to lineEntry below; a line without
            // words leaves it to the next. So lineEntry has exactly one element per id posted in
            // lines.
            const std::uint32_t id = std::uint32_t(texts->lineEntry.size());
            bool any = false;
            TextFolding::ForEachWord(line, [&](const QString& word) {
                lines.Add(id, word);
                any = true;
            });
            if (any)
                texts->lineEntry.push_back(e);
        }
        for (const RcpText* text : {&entry.method, &entry.notes})
            TextFolding::ForEachWord(text->ToString(), [&](const QString& word) { others.Add(e, word); });
        for (const QString& tag : entry.tags) {
            const QString folded = TextFolding::Fold(tag);
            if (!folded.isEmpty())
                tags.Add(e, folded);
        }
    }
    texts->lineWords = lines.Finish(stemmer);
    texts->otherWords = others.Finish(stemmer);
    texts->tags = tags.Finish(stemmer);
    m_pTexts = std::move(texts);
}

bool FilterSegment::HoldsTheSameAs(const FilterSegment& other) const
{
    if (m_pEntries == other.m_pEntries)
        return true;
    if (m_nCount != other.m_nCount)
        return false;
    for (std::uint32_t e = 0; e < m_nCount; ++e)
        if (!(*m_pEntries)[e].IsSameAs((*other.m_pEntries)[e]))
            return false;
    return true;
}

// Fills only the parts missing here and compares nothing itself. m_nFirst may differ between the
// two, as no posting depends on it.
void FilterSegment::Adopt(const FilterSegment& other)
{
    if (!m_pNames)
        m_pNames = other.m_pNames;
    if (!m_pTexts)
        m_pTexts = other.m_pTexts;
}

// Tags and ingredient items are kept in the texts alone, so a query with any of them needs the
// texts even when the scope is the names.
bool FilterSegment::NeedsTexts(const FindQuery& query, RecipeFinder::Scope scope)
{
    return (scope == RecipeFinder::Scope::AllTexts && !query.words.empty()) || !query.tags.empty()
        || !query.has.empty() || !query.without.empty();
}

FilterSegment::Bits FilterSegment::ItemMatches(const FindQuery::Item& item, bool typos) const
{
    Bits recipes((m_nCount + 63) / 64, 0);
    const std::vector<std::uint32_t>& lineEntry = m_pTexts->lineEntry;
    if (item.size() == 1) {
        m_pTexts->lineWords.ForEachMatch(item.front(), typos, [&](std::uint32_t line) { Set(recipes, lineEntry[line]); });
        return recipes;
    }
    // The lines holding every word of the item.
    const std::uint32_t lineCount = std::uint32_t(lineEntry.size());
    // Intersected by line, not by recipe: "sour cream" doesn't match a recipe with "sour apples"
    // on one line and "cream" on another. An empty item would keep all lines, but FindQuery::Parse
    // stores none.
    Bits lines = AllOf(lineCount);
    for (const FindQuery::Term& term : item) {
        Bits withTerm(lines.size(), 0);
        m_pTexts->lineWords.ForEachMatch(term, typos, [&](std::uint32_t line) { Set(withTerm, line); });
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] &= withTerm[i];
    }
    for (size_t i = 0; i < lines.size(); ++i)
        for (std::uint64_t word = lines[i]; word; word &= word - 1)
            Set(recipes, lineEntry[i * 64 + size_t(__builtin_ctzll(word))]);
    return recipes;
}

void FilterSegment::Find(const FindQuery& query, RecipeFinder::Scope scope, bool typos,
                         std::vector<std::uint32_t>& found) const
{
    const size_t size = (m_nCount + 63) / 64;
    Bits matches;
    bool narrowed = false;
    // The first set is taken as it is, since matches starts out empty, not full. If no condition
    // ever narrows, it stays empty and an empty query finds nothing.
    const auto narrow = [&](const Bits& bits) {
        if (!narrowed) {
            matches = bits;
            narrowed = true;
            return;
        }
        for (size_t i = 0; i < size; ++i)
            matches[i] &= bits[i];
    };
    const auto none = [&] {
        for (const std::uint64_t word : matches)
            if (word)
                return false;
        return true;
    };
    for (const FindQuery::Term& term : query.words) {
        // One term may match in any of the searched texts, so their hits are joined here; only
        // between terms does narrow intersect. One word may thus be in the name and the next in
        // the notes.
        Bits bits(size, 0);
        const auto add = [&bits](std::uint32_t e) { Set(bits, e); };
        m_pNames->words.ForEachMatch(term, typos, add);
        if (scope == RecipeFinder::Scope::AllTexts) {
            m_pTexts->lineWords.ForEachMatch(term, typos,
                                             [&](std::uint32_t line) { Set(bits, m_pTexts->lineEntry[line]); });
            m_pTexts->otherWords.ForEachMatch(term, typos, add);
            m_pTexts->tags.ForEachMatch(term, typos, add);
        }
        narrow(bits);
        // Later steps only take recipes away, so an empty set is final.
        if (none())
            return;
    }
    for (const FindQuery::Term& tag : query.tags) {
        Bits bits(size, 0);
        m_pTexts->tags.ForEachMatch(tag, typos, [&bits](std::uint32_t e) { Set(bits, e); });
        narrow(bits);
        if (none())
            return;
    }
    for (const FindQuery::Item& item : query.has) {
        narrow(ItemMatches(item, typos));
        if (none())
            return;
    }
    // A typo never takes a recipe away: only what is there keeps one out.
    for (const FindQuery::Item& item : query.without) {
        // With nothing but exclusions there is no set to subtract from yet, so it starts from the
        // whole run.
        if (!narrowed) {
            matches = AllOf(m_nCount);
            narrowed = true;
        }
        const Bits bits = ItemMatches(item, false);
        for (size_t i = 0; i < size; ++i)
            matches[i] &= ~bits[i];
    }
    for (size_t i = 0; i < matches.size(); ++i)
        for (std::uint64_t word = matches[i]; word; word &= word - 1)
            found.push_back(m_nFirst + std::uint32_t(i * 64 + size_t(__builtin_ctzll(word))));
}

// Counts postings in full even when they are shared with another segment, and leaves out the
// entries.
size_t FilterSegment::MemoryUse() const
{
    size_t bytes = 0;
    if (m_pNames)
        bytes += m_pNames->words.MemoryUse();
    if (m_pTexts)
        bytes += m_pTexts->lineWords.MemoryUse() + m_pTexts->lineEntry.size() * sizeof(std::uint32_t)
            + m_pTexts->otherWords.MemoryUse() + m_pTexts->tags.MemoryUse();
    return bytes;
}
