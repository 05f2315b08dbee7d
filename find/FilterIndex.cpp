/*
 * Keeps a numbered, still picture of a recipe collection and answers filter queries from it. Take
 * walks the folder tree and cuts the recipes into runs. Changed, RecipesRemoved and
 * RecipesInserted derive a new picture from an earlier one after a single edit, or return null
 * when the earlier one does not fit the tree. Build fills in the word postings under m_buildLock,
 * first adopting those of runs that the earlier picture holds unchanged. Find uses the postings if
 * those it needs are ready and otherwise scans the texts, so it also works before a build has
 * finished.
 */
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
    // The run end test looks at the low 14 bits alone, and alignment fixes some of those in a raw
    // address. The result depends on nothing but the address, so a record gives the same answer in
    // each picture, which keeps their runs comparable.
    std::uint64_t x = std::uint64_t(reinterpret_cast<std::uintptr_t>(record));
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

} // namespace

// Walks the tree with a stack instead of recursion. A folder gets its number on the way down but
// its recipes on the way up, after those of its chapters. For a book with 3 recipes of its own and
// one chapter of 2, the book is folder 0 and the chapter folder 1, yet the chapter has entries 0
// and 1 and the book's start at 2.
std::shared_ptr<FilterIndex> FilterIndex::Take(const CollectionFolder& root, std::shared_ptr<const FilterIndex> previous)
{
    auto index = std::make_shared<FilterIndex>();
    index->m_pPrevious = SharingSource(std::move(previous));
    struct Level {
        const CollectionFolder* folder;
        std::uint32_t id;
        size_t next;
    };
    auto run = std::make_shared<FilterSegment::Entries>();
    run->reserve(kMinSegment * 2);
    std::uint32_t taken = 0;
    // A run ends where its last record says so (see kSegmentEndMask).
    const auto add = [&](RecipeNode* recipe, std::uint32_t folder) {
        run->push_back({recipe, folder, recipe->m_strName, recipe->m_strIngredients, recipe->m_strMethod,
                        recipe->m_strNotes, RecipeTags(*recipe)});
        ++taken;
        const size_t length = run->size();
        // About one record in 16384 ends a run, but not before the run holds 4096, and at 65536 it
        // is cut regardless. AddRuns repeats this test and must stay in step with it, or fewer
        // runs could be shared between pictures.
        if (length == kMaxSegment || (length >= kMinSegment && (RecordMix(recipe) & kSegmentEndMask) == 0)) {
            index->m_segments.emplace_back(taken - std::uint32_t(length), std::move(run));
            run = std::make_shared<FilterSegment::Entries>();
            run->reserve(kMinSegment * 2);
        }
    };
    std::uint32_t order = 0;
    std::vector<Level> stack{{&root, kNone, 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next < top.folder->m_chapters.size()) {
            const CollectionFolder* chapter = top.folder->m_chapters[top.next++].get();
            const std::uint32_t id = std::uint32_t(index->m_folders.size());
            index->m_folders.push_back({chapter->m_pBook, chapter->m_pBook->m_strName, top.id, 0, 0});
            index->m_folderIds.insert(chapter->m_pBook, id);
            // The push may move the stack's storage and leave top dangling, so top must not be
            // used after it.
            stack.push_back({chapter, id, 0});
            continue;
        }
        const Level done = top;
        stack.pop_back();
        if (done.id != kNone) {
            // The chapters below are done by now, so taken is the number the folder's first own
            // recipe will get. Splice relies on order rising in the same sequence as the entries.
            index->m_folders[done.id].firstEntry = taken;
            index->m_folders[done.id].order = order++;
        }
        for (RecipeNode* recipe : done.folder->m_recipes)
            add(recipe, done.id);
    }
    if (!run->empty())
        index->m_segments.emplace_back(taken - std::uint32_t(run->size()), std::move(run));
    index->m_nEntries = taken;
    return index;
}

// For a chapter row just one folder name changes: entries hold the folder's number, not its name,
// so the runs stay valid. For a recipe row one run is copied and the others are shared.
std::shared_ptr<FilterIndex> FilterIndex::Changed(std::shared_ptr<const FilterIndex> previous,
                                                  const CollectionFolder& parent, int row)
{
    if (!previous)
        return nullptr;
    const std::uint32_t folder = parent.IsRoot() ? kNone : previous->m_folderIds.value(parent.m_pBook, kNone);
    if (!parent.IsRoot() && folder == kNone)
        return nullptr;
    auto index = std::make_shared<FilterIndex>();
    index->m_folders = previous->m_folders;
    index->m_folderIds = previous->m_folderIds;
    index->m_nEntries = previous->m_nEntries;
    if (const CollectionFolder* chapter = parent.ChapterAt(row)) {
        const std::uint32_t id = previous->m_folderIds.value(chapter->m_pBook, kNone);
        if (id == kNone)
            return nullptr;
        index->m_folders[id].name = chapter->m_pBook->m_strName;
        index->m_segments = previous->m_segments;
        index->m_bBuilt.store(previous->IsBuilt());
        index->m_bTextsBuilt.store(previous->AreTextsBuilt());
        if (!index->IsBuilt() || !index->AreTextsBuilt()) {
            // What previous had not finished is built again from its runs.
            index->m_segments.clear();
            for (const FilterSegment& segment : previous->m_segments)
                index->m_segments.emplace_back(segment.First(), segment.SharedRecipes());
            index->m_bBuilt = index->m_bTextsBuilt = false;
            index->m_pPrevious = SharingSource(std::move(previous));
        }
        return index;
    }
    RecipeNode* recipe = parent.RecipeAt(row);
    if (!recipe || folder == kNone)
        return nullptr;
    // A parent's rows list its chapters first, so their count comes off: with firstEntry 100 and 2
    // chapters, row 5 is entry 103. The record check that follows catches a picture that no longer
    // matches the tree.
    const std::uint32_t entry = previous->m_folders[folder].firstEntry + std::uint32_t(row - parent.ChapterCount());
    if (entry >= previous->m_nEntries || previous->EntryAt(entry).record != recipe)
        return nullptr;
    const Entry now{recipe, folder, recipe->m_strName, recipe->m_strIngredients, recipe->m_strMethod,
                    recipe->m_strNotes, RecipeTags(*recipe)};
    for (const FilterSegment& segment : previous->m_segments) {
        if (entry >= segment.First() && entry < segment.First() + segment.Count()) {
            // The run is copied before its entry is replaced, because previous still holds the old
            // one and other threads may be reading it. The record stays the same, so the run still
            // ends where it did.
            auto run = std::make_shared<FilterSegment::Entries>(segment.Recipes());
            (*run)[entry - segment.First()] = now;
            index->m_segments.emplace_back(segment.First(), std::move(run));
        } else {
            index->m_segments.emplace_back(segment.First(), segment.SharedRecipes());
        }
    }
    index->m_pPrevious = SharingSource(std::move(previous));
    return index;
}

bool FilterIndex::FolderId(const CollectionFolder& folder, std::uint32_t& id) const
{
    id = folder.IsRoot() ? kNone : m_folderIds.value(folder.m_pBook, kNone);
    return folder.IsRoot() || id != kNone;
}

// Recipes directly under the root are refused, since the picture keeps no firstEntry for it. The
// rows are checked against parent as it stands, so they must exist at the time of the call.
bool FilterIndex::RecipeRowsAt(const CollectionFolder& parent, int first, int last, std::uint32_t& folder,
                               std::uint32_t& position) const
{
    if (!FolderId(parent, folder) || folder == kNone || !parent.IsRecipeRow(first) || !parent.IsRecipeRow(last)
        || last < first)
        return false;
    position = m_folders[folder].firstEntry + std::uint32_t(first - parent.ChapterCount());
    return true;
}

void FilterIndex::AddRuns(std::uint32_t first, std::vector<Entry> entries)
{
    auto run = std::make_shared<FilterSegment::Entries>();
    for (Entry& entry : entries) {
        const RecipeNode* record = entry.record;
        run->push_back(std::move(entry));
        const size_t length = run->size();
        if (length == kMaxSegment || (length >= kMinSegment && (RecordMix(record) & kSegmentEndMask) == 0)) {
            m_segments.emplace_back(first, std::move(run));
            first += std::uint32_t(length);
            run = std::make_shared<FilterSegment::Entries>();
        }
    }
    if (!run->empty())
        m_segments.emplace_back(first, std::move(run));
}

// Removing 3 entries at position 5000 from runs that start at 0 and 6000 gives a shift of -3: the
// first run is laid out anew without entries 5000 to 5002, and the second keeps its recipes but
// starts at 5997.
std::shared_ptr<FilterIndex> FilterIndex::Splice(std::shared_ptr<const FilterIndex> previous, std::uint32_t folder,
                                                 std::uint32_t position, std::uint32_t count,
                                                 const std::vector<Entry>& added)
{
    auto index = std::make_shared<FilterIndex>();
    index->m_folders = previous->m_folders;
    index->m_folderIds = previous->m_folderIds;
    const std::int64_t shift = std::int64_t(added.size()) - std::int64_t(count);
    index->m_nEntries = std::uint32_t(previous->m_nEntries + shift);
    // The folders whose recipes come after the folder's move by the change.
    const std::uint32_t after = folder == kNone ? 0 : previous->m_folders[folder].order;
    // The folder itself keeps its firstEntry, as the change falls at or after it. Its chapters
    // have a lower order and stay put too.
    for (Folder& f : index->m_folders)
        if (f.order > after)
            f.firstEntry = std::uint32_t(f.firstEntry + shift);
    // The runs the change touches are laid out again, as Take would; those
    // before keep their place, those after move.
    const std::vector<FilterSegment>& runs = previous->m_segments;
    const std::uint32_t end = position + count;
    size_t firstTouched = runs.size();
    size_t lastTouched = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::uint32_t runEnd = runs[r].First() + runs[r].Count();
        // A removal touches each run it overlaps. An insertion touches the run that holds
        // position, which at a boundary is the later one.
        const bool touched = count ? runs[r].First() < end && runEnd > position
                                   : position >= runs[r].First() && position < runEnd;
        if (touched) {
            firstTouched = std::min(firstTouched, r);
            lastTouched = r;
        }
    }
    // The last run may have ended merely because the recipes ran out, so new ones continue it.
    if (firstTouched == runs.size() && !runs.empty()) // added after the last recipe
        firstTouched = lastTouched = runs.size() - 1;
    for (size_t r = 0; r < std::min(firstTouched, runs.size()); ++r)
        index->m_segments.emplace_back(runs[r].First(), runs[r].SharedRecipes());
    if (runs.empty()) {
        index->AddRuns(0, added);
    } else {
        std::vector<Entry> laidOut;
        for (size_t r = firstTouched; r <= lastTouched; ++r) {
            for (std::uint32_t e = 0; e < runs[r].Count(); ++e) {
                const std::uint32_t at = runs[r].First() + e;
                if (at == position)
                    laidOut.insert(laidOut.end(), added.begin(), added.end());
                if (at < position || at >= end)
                    laidOut.push_back(runs[r].Recipes()[e]);
            }
        }
        // The loop above does not reach a position just past the last touched run, so entries
        // added there are appended here.
        if (position == runs[lastTouched].First() + runs[lastTouched].Count())
            laidOut.insert(laidOut.end(), added.begin(), added.end());
        // If nothing is left, AddRuns appends no run. Runs are thus never empty, which
        // ShareWithPrevious needs when it reads their first record.
        index->AddRuns(runs[firstTouched].First(), std::move(laidOut));
        for (size_t r = lastTouched + 1; r < runs.size(); ++r)
            index->m_segments.emplace_back(std::uint32_t(runs[r].First() + shift), runs[r].SharedRecipes());
    }
    index->m_pPrevious = SharingSource(std::move(previous));
    return index;
}

// Must be called while the rows are still in parent, since their records are compared with the
// picture's. The two ends are compared, not the rows between.
std::shared_ptr<FilterIndex> FilterIndex::RecipesRemoved(std::shared_ptr<const FilterIndex> previous,
                                                         const CollectionFolder& parent, int first, int last)
{
    std::uint32_t folder;
    std::uint32_t position;
    if (!previous || !previous->RecipeRowsAt(parent, first, last, folder, position))
        return nullptr;
    const std::uint32_t count = std::uint32_t(last - first + 1);
    if (position + count > previous->m_nEntries || previous->EntryAt(position).record != parent.RecipeAt(first)
        || previous->EntryAt(position + count - 1).record != parent.RecipeAt(last))
        return nullptr;
    return Splice(std::move(previous), folder, position, count, {});
}

// Must be called once the rows are in parent but with a picture that still lacks them, so position
// is where the first of them will go.
std::shared_ptr<FilterIndex> FilterIndex::RecipesInserted(std::shared_ptr<const FilterIndex> previous,
                                                          const CollectionFolder& parent, int first, int last)
{
    std::uint32_t folder;
    std::uint32_t position;
    if (!previous || !previous->RecipeRowsAt(parent, first, last, folder, position))
        return nullptr;
    // The picture still holds the recipes that were there: the one before
    // the new rows, if any, must sit just before them.
    if (position > previous->m_nEntries)
        return nullptr;
    if (first > parent.ChapterCount()
        && (position == 0 || previous->EntryAt(position - 1).record != parent.RecipeAt(first - 1)))
        return nullptr;
    std::vector<Entry> added;
    for (int row = first; row <= last; ++row) {
        RecipeNode* recipe = parent.RecipeAt(row);
        added.push_back({recipe, folder, recipe->m_strName, recipe->m_strIngredients, recipe->m_strMethod,
                         recipe->m_strNotes, RecipeTags(*recipe)});
    }
    return Splice(std::move(previous), folder, position, 0, added);
}

const FilterIndex::Entry& FilterIndex::EntryAt(std::uint32_t entry) const
{
    // Finds the first run that starts beyond entry; the one before it holds entry. With runs
    // starting at 0, 6000 and 26000, entry 6000 finds the third and steps back to the second. An
    // entry not below EntryCount() would read past the last run.
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), entry,
                                        [](std::uint32_t e, const FilterSegment& s) { return e < s.First(); });
    const FilterSegment& segment = *(after - 1);
    return segment.Recipes()[entry - segment.First()];
}

std::shared_ptr<const FilterIndex> FilterIndex::SharingSource(std::shared_ptr<const FilterIndex> previous)
{
    if (!previous)
        return nullptr;
    // Never waits: a picture being built now is shared with once built.
    std::unique_lock<std::mutex> lock(previous->m_buildLock, std::try_to_lock);
    // An idle picture without postings has none to share, so its own source is passed on. Quick
    // edits with no build between them therefore do not leave a chain of pictures keeping each
    // other alive. The lock is held because a build resets m_pPrevious.
    if (!lock.owns_lock() || previous->IsBuilt())
        return previous;
    return previous->m_pPrevious;
}

void FilterIndex::ShareWithPrevious()
{
    if (!m_pPrevious)
        return;
    const FilterIndex& previous = *m_pPrevious;
    // Only what the previous picture had finished building is taken; one
    // being built is waited for, as its runs are written meanwhile.
    const std::lock_guard<std::mutex> previousLock(previous.m_buildLock);
    if (previous.IsBuilt() || previous.AreTextsBuilt()) {
        // Runs are matched by their first record and not by their position, so those an edit has
        // moved are still found. HoldsTheSameAs then decides, as later recipes or texts may
        // differ.
        std::unordered_map<const RecipeNode*, size_t> byFirst;
        for (size_t s = 0; s < previous.m_segments.size(); ++s)
            byFirst.emplace(previous.m_segments[s].Recipes().front().record, s);
        for (FilterSegment& segment : m_segments) {
            const auto it = byFirst.find(segment.Recipes().front().record);
            if (it == byFirst.end())
                continue;
            const FilterSegment& old = previous.m_segments[it->second];
            if (segment.HoldsTheSameAs(old)) {
                segment.Adopt(old);
                ++m_nShared;
            }
        }
    }
    // Dropped even when nothing was shared: this lets the older picture go if no one else holds
    // it, and a later Build skips the whole step.
    m_pPrevious.reset();
}

void FilterIndex::Build(bool texts)
{
    // What is built already is used at once, never waiting for the other
    // texts' postings a build behind it may be making.
    if (IsBuilt() && (!texts || AreTextsBuilt()))
        return;
    const std::lock_guard<std::mutex> lock(m_buildLock);
    if (IsBuilt() && (!texts || AreTextsBuilt()))
        return;
    ShareWithPrevious();
    // Each run left to build on the next thread free, each thread with a
    // stemmer of its own.
    std::atomic<size_t> next{0};
    const auto buildRuns = [&](WordStemmer& stemmer) {
        // The counter hands out each run once, so no two threads write the same one. The tests
        // below skip postings that were adopted or left by an earlier Build without texts.
        for (size_t s; (s = next.fetch_add(1)) < m_segments.size();) {
            FilterSegment& segment = m_segments[s];
            if (!segment.HasNames())
                segment.BuildNames(stemmer);
            if (texts && !segment.HasTexts())
                segment.BuildTexts(stemmer);
        }
    };
    // hardware_concurrency may return 0, hence the floor of 1. With 3 runs on a machine of 16
    // threads this gives 3: two workers and the calling thread.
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
    // Set after the joins with release order, so a thread that sees the flag through IsBuilt also
    // sees the finished postings and needs no lock.
    m_bBuilt.store(true, std::memory_order_release);
    if (texts)
        m_bTextsBuilt.store(true, std::memory_order_release);
}

size_t FilterIndex::MemoryUse() const
{
    size_t bytes = m_folders.capacity() * sizeof(Folder);
    for (const FilterSegment& segment : m_segments)
        bytes += segment.Recipes().capacity() * sizeof(Entry) + segment.MemoryUse();
    return bytes;
}

FilterIndex::Result FilterIndex::FindInSegments(const FindQuery& query, RecipeFinder::Scope scope, bool typos,
                                                const std::atomic<bool>* cancel) const
{
    Result result;
    for (const FilterSegment& segment : m_segments) {
        // A cancelled result can still hold matches of the runs already read, so cancelled has to
        // be tested before entries.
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
    const std::uint32_t n = m_nEntries;
    const unsigned threads = n < kEntriesPerThread ? 1u
        : std::min({std::max(1u, std::thread::hardware_concurrency()), kMaxScanThreads, unsigned(n / kEntriesPerThread)});
    std::vector<std::vector<std::uint32_t>> parts(threads);
    std::atomic<bool> stopped{false};
    const auto scanPart = [&](unsigned part, WordStemmer& partStemmer) {
        // The product is 64 bits wide because n times part can pass 32 bits. Each part ends where
        // the next begins: 50000 entries on 2 threads split into 0 to 24999 and 25000 to 49999.
        const std::uint32_t first = std::uint32_t(std::uint64_t(n) * part / threads);
        const std::uint32_t end = std::uint32_t(std::uint64_t(n) * (part + 1) / threads);
        RecipeFinder finder(query, scope, partStemmer);
        // An empty picture has no runs, and the step back from the search below would then leave
        // the vector.
        if (first == end)
            return;
        auto run = std::upper_bound(m_segments.begin(), m_segments.end(), first,
                                    [](std::uint32_t e, const FilterSegment& s) { return e < s.First(); }) - 1;
        for (std::uint32_t e = first; e < end; ++e) {
            // The flags are read once in 1024 entries to keep the loop cheap. The part that
            // notices a cancel sets stopped, so the others end soon as well.
            if ((e & 0x3FF) == 0 && (Cancelled(cancel) || stopped.load(std::memory_order_relaxed))) {
                stopped = true;
                return;
            }
            if (e >= run->First() + run->Count())
                ++run;
            const Entry& entry = run->Recipes()[e - run->First()];
            if (finder.Match(entry.name, entry.ingredients, entry.method, entry.notes, entry.tags, typos))
                parts[part].push_back(e);
        }
    };
    std::vector<std::thread> workers;
    // If starting part 2 of 4 fails, one worker is already running, so the handler reads parts 2
    // and 3 here and part 0 follows as usual.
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
    // Joining the parts by number keeps the matches in the tree's order, whichever thread finished
    // first.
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
        // A cancelled first pass must end the search here, or its lack of matches would start the
        // pass that forgives typos.
        if (result.cancelled || !result.entries.empty()) {
            result.typos = typos;
            return result;
        }
    }
    return {};
}
