#include "find/FilterIndex.h"

#include "find/RecipeTags.h"
#include "find/TextFolding.h"
#include "find/WordStemmer.h"

#include <algorithm>
#include <unordered_map>
#include <system_error>
#include <thread>

namespace {

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Spreads a record's address over all bits, so that runs end at a steady
// rate whatever the allocator's alignment.
std::uint64_t RecordMix(const void* record)
{
    std::uint64_t x = std::uint64_t(reinterpret_cast<std::uintptr_t>(record));
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

} // namespace

std::shared_ptr<FilterIndex> FilterIndex::Take(const CollectionFolder& root, std::shared_ptr<const FilterIndex> previous)
{
    auto index = std::make_shared<FilterIndex>();
    index->m_pPrevious = std::move(previous);
    struct Level {
        const CollectionFolder* folder;
        std::uint32_t id;
        size_t next;
    };
    // Counted first, so the entries are laid out once.
    size_t recipes = 0;
    size_t folders = 0;
    std::vector<const CollectionFolder*> count{&root};
    while (!count.empty()) {
        const CollectionFolder* folder = count.back();
        count.pop_back();
        recipes += folder->m_recipes.size();
        folders += folder->m_chapters.size();
        for (const auto& chapter : folder->m_chapters)
            count.push_back(chapter.get());
    }
    index->m_folders.reserve(folders);
    index->m_entries.reserve(recipes);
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
    std::uint32_t first = 0;
    const std::uint32_t n = std::uint32_t(index->m_entries.size());
    for (std::uint32_t e = 0; e < n; ++e) {
        const std::uint32_t length = e + 1 - first;
        if (e + 1 == n || length == kMaxSegment
            || (length >= kMinSegment && (RecordMix(index->m_entries[e].record) & kSegmentEndMask) == 0)) {
            index->m_segments.emplace_back(first, length);
            first = e + 1;
        }
    }
    return index;
}

void FilterIndex::ShareWithPrevious()
{
    if (!m_pPrevious)
        return;
    const FilterIndex& previous = *m_pPrevious;
    // Only what the previous picture had finished building is taken.
    const bool names = previous.IsBuilt();
    const bool texts = previous.AreTextsBuilt();
    if (names || texts) {
        std::unordered_map<const RecipeNode*, size_t> byFirst;
        for (size_t s = 0; s < previous.m_segments.size(); ++s)
            byFirst.emplace(previous.m_entries[previous.m_segments[s].First()].record, s);
        for (FilterSegment& segment : m_segments) {
            const auto it = byFirst.find(m_entries[segment.First()].record);
            if (it == byFirst.end())
                continue;
            const FilterSegment& old = previous.m_segments[it->second];
            if (old.Count() != segment.Count())
                continue;
            bool same = true;
            for (std::uint32_t e = 0; e < segment.Count() && same; ++e)
                same = m_entries[segment.First() + e].IsSameAs(previous.m_entries[old.First() + e]);
            if (same) {
                segment.Adopt(old);
                ++m_nShared;
            }
        }
    }
    m_pPrevious.reset();
}

void FilterIndex::Build(bool texts)
{
    const std::lock_guard<std::mutex> lock(m_buildLock);
    if (IsBuilt() && (!texts || AreTextsBuilt()))
        return;
    ShareWithPrevious();
    // Each run left to build on the next thread free, each thread with a
    // stemmer of its own.
    std::atomic<size_t> next{0};
    const auto buildRuns = [&](WordStemmer& stemmer) {
        for (size_t s; (s = next.fetch_add(1)) < m_segments.size();) {
            FilterSegment& segment = m_segments[s];
            if (!segment.HasNames())
                segment.BuildNames(m_entries, stemmer);
            if (texts && !segment.HasTexts())
                segment.BuildTexts(m_entries, stemmer);
        }
    };
    const unsigned threads = unsigned(std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()),
                                                        size_t(kMaxScanThreads), m_segments.size()}));
    std::vector<std::thread> workers;
    try {
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back([&] {
                WordStemmer own;
                buildRuns(own);
            });
    } catch (const std::system_error&) {
        // No thread to be had: what is left is built here.
    }
    WordStemmer stemmer;
    buildRuns(stemmer);
    for (std::thread& worker : workers)
        worker.join();
    m_bBuilt.store(true, std::memory_order_release);
    if (texts)
        m_bTextsBuilt.store(true, std::memory_order_release);
}

size_t FilterIndex::MemoryUse() const
{
    size_t bytes = m_entries.capacity() * sizeof(Entry) + m_folders.capacity() * sizeof(Folder);
    for (const FilterSegment& segment : m_segments)
        bytes += segment.MemoryUse();
    return bytes;
}

FilterIndex::Result FilterIndex::FindInSegments(const FindQuery& query, RecipeFinder::Scope scope, bool typos,
                                                const std::atomic<bool>* cancel) const
{
    Result result;
    for (const FilterSegment& segment : m_segments) {
        if (Cancelled(cancel)) {
            result.cancelled = true;
            return result;
        }
        segment.Find(query, scope, typos, result.entries);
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
    if (query.IsEmpty())
        return {};
    const bool byIndex = IsBuilt() && (!FilterSegment::NeedsTexts(query, scope) || AreTextsBuilt());
    for (const bool typos : {false, true}) {
        Result result = byIndex ? FindInSegments(query, scope, typos, cancel) : Scan(query, scope, typos, stemmer, cancel);
        if (result.cancelled || !result.entries.empty()) {
            result.typos = typos;
            return result;
        }
    }
    return {};
}
