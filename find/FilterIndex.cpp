#include "find/FilterIndex.h"

#include "find/RecipeTags.h"
#include "find/TextFolding.h"
#include "find/WordStemmer.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

constexpr qsizetype kTypoMinLetters = 5;

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

std::shared_ptr<FilterIndex> FilterIndex::Take(const CollectionFolder& root)
{
    auto index = std::make_shared<FilterIndex>();
    struct Level {
        const CollectionFolder* folder;
        std::uint32_t id;
        size_t next;
    };
    std::vector<Level> stack{{&root, kNone, 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next < top.folder->m_chapters.size()) {
            const CollectionFolder* chapter = top.folder->m_chapters[top.next++].get();
            const std::uint32_t id = std::uint32_t(index->m_folders.size());
            index->m_folders.push_back({chapter->m_pBook, chapter->m_pBook->m_strName, top.id});
            stack.push_back({chapter, id, 0});
            continue;
        }
        const Level done = top;
        stack.pop_back();
        for (RecipeNode* recipe : done.folder->m_recipes) {
            index->m_entries.push_back({recipe, done.id, recipe->m_strName, recipe->m_strIngredients,
                                        recipe->m_strMethod, recipe->m_strNotes, RecipeTags(*recipe)});
        }
    }
    return index;
}

void FilterIndex::Build()
{
    const std::lock_guard<std::mutex> lock(m_buildLock);
    if (IsBuilt())
        return;
    WordStemmer stemmer;
    QHash<QString, std::uint32_t> ids;
    for (std::uint32_t e = 0; e < m_entries.size(); ++e) {
        TextFolding::ForEachWord(m_entries[e].name.ToString(), [&](const QString& word) {
            auto it = ids.find(word);
            if (it == ids.end()) {
                it = ids.insert(word, std::uint32_t(m_words.size()));
                m_words.push_back({word, stemmer.Stem(word), {}});
            }
            std::vector<std::uint32_t>& entries = m_words[*it].entries;
            if (entries.empty() || entries.back() != e)
                entries.push_back(e);
        });
    }
    m_sorted.resize(m_words.size());
    for (std::uint32_t w = 0; w < m_words.size(); ++w) {
        m_sorted[w] = w;
        m_byStem[m_words[w].stem].push_back(w);
    }
    std::sort(m_sorted.begin(), m_sorted.end(),
              [this](std::uint32_t a, std::uint32_t b) { return m_words[a].text < m_words[b].text; });
    m_bBuilt.store(true, std::memory_order_release);
}

FilterIndex::Bits FilterIndex::NameMatches(const FindQuery::Term& term, bool typos, WordStemmer& stemmer) const
{
    Bits bits((m_entries.size() + 63) / 64, 0);
    auto add = [&](std::uint32_t w) {
        for (const std::uint32_t e : m_words[w].entries)
            bits[e / 64] |= std::uint64_t(1) << (e % 64);
    };
    if (!typos) {
        const auto byStem = m_byStem.constFind(term.stem);
        if (byStem != m_byStem.constEnd()) {
            for (const std::uint32_t w : *byStem)
                add(w);
        }
        // The word itself, and every word it begins while it is typed.
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), term.word,
                                   [this](std::uint32_t w, const QString& text) { return m_words[w].text < text; });
        for (; it != m_sorted.end() && m_words[*it].text.startsWith(term.word); ++it) {
            if (term.prefix || m_words[*it].text == term.word)
                add(*it);
            else
                break;
        }
        return bits;
    }
    // A word being typed is taken as whole here: one letter off it, or
    // beginning a longer word as before.
    if (term.word.size() < kTypoMinLetters)
        return NameMatches(term, false, stemmer);
    if (term.prefix)
        bits = NameMatches(term, false, stemmer);
    for (std::uint32_t w = 0; w < m_words.size(); ++w) {
        const Word& word = m_words[w];
        if (word.text == term.word || word.stem == term.stem || RecipeFinder::AtMostOneEdit(word.text, term.word)
            || (qAbs(word.text.size() - term.word.size()) <= 3 && RecipeFinder::AtMostOneEdit(word.stem, term.stem)))
            add(w);
    }
    return bits;
}

bool FilterIndex::PassesRest(RecipeFinder& rest, const Entry& entry) const
{
    return rest.Match(entry.name, entry.ingredients, entry.method, entry.notes, entry.tags, false)
        != RecipeFinder::NoHit;
}

FilterIndex::Result FilterIndex::FindInNames(const FindQuery& query, bool typos, WordStemmer& stemmer,
                                             const std::atomic<bool>* cancel) const
{
    Result result;
    Bits all;
    for (const FindQuery::Term& term : query.words) {
        Bits bits = NameMatches(term, typos, stemmer);
        if (all.empty()) {
            all = std::move(bits);
        } else {
            for (size_t i = 0; i < all.size(); ++i)
                all[i] &= bits[i];
        }
        if (Cancelled(cancel)) {
            result.cancelled = true;
            return result;
        }
    }
    FindQuery rest = query;
    rest.words.clear();
    const bool checkRest = !rest.IsEmpty();
    RecipeFinder restFinder(rest, RecipeFinder::Scope::Name, stemmer);
    for (size_t i = 0; i < all.size(); ++i) {
        for (std::uint64_t word = all[i]; word; word &= word - 1) {
            const std::uint32_t e = std::uint32_t(i * 64 + size_t(__builtin_ctzll(word)));
            if (!checkRest || PassesRest(restFinder, m_entries[e]))
                result.entries.push_back(e);
        }
        if ((i & 0xFF) == 0 && Cancelled(cancel)) {
            result.cancelled = true;
            return result;
        }
    }
    return result;
}

FilterIndex::Result FilterIndex::Scan(const FindQuery& query, RecipeFinder::Scope scope, bool typos,
                                      WordStemmer& stemmer, const std::atomic<bool>* cancel) const
{
    // Each part of the recipes on a thread of its own, with its own
    // stemmer and finder (neither is shared between threads); the parts'
    // matches joined in order. A small picture is read right here.
    const std::uint32_t n = std::uint32_t(m_entries.size());
    const unsigned threads = n < kEntriesPerThread ? 1u
        : std::min({std::max(1u, std::thread::hardware_concurrency()), kMaxScanThreads, unsigned(n / kEntriesPerThread)});
    std::vector<std::vector<std::uint32_t>> parts(threads);
    std::atomic<bool> stopped{false};
    const auto scanPart = [&](unsigned part, WordStemmer& partStemmer) {
        const std::uint32_t first = std::uint32_t(std::uint64_t(n) * part / threads);
        const std::uint32_t end = std::uint32_t(std::uint64_t(n) * (part + 1) / threads);
        RecipeFinder finder(query, scope, partStemmer);
        for (std::uint32_t e = first; e < end; ++e) {
            if ((e & 0x3FF) == 0 && (Cancelled(cancel) || stopped.load(std::memory_order_relaxed))) {
                stopped = true;
                return;
            }
            const Entry& entry = m_entries[e];
            if (finder.Match(entry.name, entry.ingredients, entry.method, entry.notes, entry.tags, typos))
                parts[part].push_back(e);
        }
    };
    std::vector<std::thread> workers;
    try {
        for (unsigned part = 1; part < threads; ++part)
            workers.emplace_back([&, part] {
                WordStemmer own;
                scanPart(part, own);
            });
    } catch (const std::system_error&) {
        // No thread to be had: what was not handed out is read here.
        for (unsigned part = unsigned(workers.size()) + 1; part < threads; ++part)
            scanPart(part, stemmer);
    }
    scanPart(0, stemmer);
    for (std::thread& worker : workers)
        worker.join();

    Result result;
    if (stopped || Cancelled(cancel)) {
        result.cancelled = true;
        return result;
    }
    for (std::vector<std::uint32_t>& part : parts)
        result.entries.insert(result.entries.end(), part.begin(), part.end());
    return result;
}

FilterIndex::Result FilterIndex::Find(const FindQuery& query, RecipeFinder::Scope scope, WordStemmer& stemmer,
                                      const std::atomic<bool>* cancel) const
{
    // The index holds the names' words; anything else reads the recipes.
    const bool byIndex = IsBuilt() && scope == RecipeFinder::Scope::Name && !query.words.empty();
    for (const bool typos : {false, true}) {
        Result result = byIndex ? FindInNames(query, typos, stemmer, cancel) : Scan(query, scope, typos, stemmer, cancel);
        if (result.cancelled || !result.entries.empty()) {
            result.typos = typos;
            return result;
        }
    }
    return {};
}
