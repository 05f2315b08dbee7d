#include "history/ReloadStep.h"

#include <QByteArrayView>
#include <QHash>

#include <algorithm>
#include <unordered_map>

namespace {

// A name as a key: two names are the same exactly when their stored bytes
// and their form are.
struct NameKey {
    const RcpText* text;
    bool operator==(const NameKey& other) const { return *text == *other.text; }
};

struct NameKeyHash {
    size_t operator()(const NameKey& key) const
    {
        return qHash(QByteArrayView(key.text->Data(), key.text->Bytes()), key.text->IsWide() ? 1u : 0u);
    }
};

// For each name read, the index of the one it keeps among the old names, or
// -1. Equal names pair in turn; of the pairs, the largest set in the same
// order on both sides is kept (a longest increasing run, found in n log n),
// so that no kept row has to move.
std::vector<int> MatchNames(const std::vector<const RcpText*>& old, const std::vector<const RcpText*>& read)
{
    std::unordered_map<NameKey, std::vector<int>, NameKeyHash> byName;
    byName.reserve(old.size());
    for (int i = 0; i < int(old.size()); ++i)
        byName[NameKey{old[size_t(i)]}].push_back(i);
    std::unordered_map<NameKey, size_t, NameKeyHash> taken;
    std::vector<int> candidate(read.size(), -1);
    for (size_t j = 0; j < read.size(); ++j) {
        const auto found = byName.find(NameKey{read[j]});
        if (found == byName.end())
            continue;
        size_t& next = taken[NameKey{read[j]}];
        if (next < found->second.size())
            candidate[j] = found->second[next++];
    }

    // tails[k]: the read index ending the best run of length k + 1 found so far.
    std::vector<int> tails;
    std::vector<int> previous(read.size(), -1);
    for (int j = 0; j < int(read.size()); ++j) {
        const int value = candidate[size_t(j)];
        if (value < 0)
            continue;
        const auto at = std::lower_bound(tails.begin(), tails.end(), value,
                                         [&](int tail, int v) { return candidate[size_t(tail)] < v; });
        if (at != tails.begin())
            previous[size_t(j)] = *(at - 1);
        if (at == tails.end())
            tails.push_back(j);
        else
            *at = j;
    }
    std::vector<int> match(read.size(), -1);
    for (int j = tails.empty() ? -1 : tails.back(); j >= 0; j = previous[size_t(j)])
        match[size_t(j)] = candidate[size_t(j)];
    return match;
}

bool SameValues(const Recipe& a, const Recipe& b)
{
    return a.m_strIngredients == b.m_strIngredients && a.m_strMethod == b.m_strMethod && a.m_strNotes == b.m_strNotes
        && a.m_nRating == b.m_nRating;
}

} // namespace

ReloadStep::ReloadStep(CollectionEdit& edit, std::unique_ptr<RcpBookList> read)
    : HistoryStep(edit), m_pRead(std::move(read))
{
    setText(QStringLiteral("перезагрузка с диска"));
    // Planned at once, from the collection as it is now, so that a file read
    // again unchanged is known before anything is pushed.
    Plan();
}

bool ReloadStep::ChangesNothing() const
{
    return m_changes.empty();
}

ReloadStep::~ReloadStep() = default;

void ReloadStep::Plan()
{
    struct Pair {
        const CollectionFolder* old;
        RcpBook* read;  // null for the books read
    };
    std::vector<Pair> pending{{&Edit().Root(), nullptr}};
    while (!pending.empty()) {
        const Pair pair = pending.back();
        pending.pop_back();
        const CollectionFolder& folder = *pair.old;
        RcpBookNode* parent = folder.m_pBook;
        RcpBookList& readChapters = pair.read ? pair.read->m_chapters : *m_pRead;

        std::vector<const RcpText*> oldNames;
        std::vector<const RcpText*> readNames;
        std::vector<RcpBookNode*> readBooks;
        for (const auto& chapter : folder.m_chapters)
            oldNames.push_back(&chapter->m_pBook->m_strName);
        for (RcpBookNode* c = readChapters.m_pHead; c; c = c->m_pNext) {
            readBooks.push_back(c);
            readNames.push_back(&c->m_strName);
        }
        const std::vector<int> chapterMatch = MatchNames(oldNames, readNames);

        std::vector<RecipeNode*> readRecipes;
        std::vector<int> recipeMatch;
        if (pair.read) {
            oldNames.clear();
            readNames.clear();
            for (const RecipeNode* r : folder.m_recipes)
                oldNames.push_back(&r->m_strName);
            for (RecipeNode* r = pair.read->m_recipes.m_pHead; r; r = r->m_pNext) {
                readRecipes.push_back(r);
                readNames.push_back(&r->m_strName);
            }
            recipeMatch = MatchNames(oldNames, readNames);
        }

        // Out first, the last first, so each index is the row's at its turn.
        std::vector<bool> kept(folder.m_recipes.size(), false);
        for (int m : recipeMatch)
            if (m >= 0)
                kept[size_t(m)] = true;
        for (int i = int(kept.size()); i-- > 0;)
            if (!kept[size_t(i)])
                m_changes.push_back(Change{Change::remove, parent, false, i, {}, {}, {}});
        kept.assign(folder.m_chapters.size(), false);
        for (int m : chapterMatch)
            if (m >= 0)
                kept[size_t(m)] = true;
        for (int i = int(kept.size()); i-- > 0;)
            if (!kept[size_t(i)])
                m_changes.push_back(Change{Change::remove, parent, true, i, {}, {}, {}});

        // Then in, the first first: the rows kept are in the order read
        // already, so each new row goes straight to its index.
        for (size_t j = 0; j < readBooks.size(); ++j) {
            const int m = chapterMatch[j];
            if (m >= 0) {
                pending.push_back({folder.m_chapters[size_t(m)].get(), readBooks[j]});
                continue;
            }
            Change change{Change::insert, parent, true, int(j), {}, {}, {}};
            readChapters.Unlink(readBooks[j]);
            change.row.branch.reset(readBooks[j]);
            m_changes.push_back(std::move(change));
        }
        for (size_t j = 0; j < readRecipes.size(); ++j) {
            if (recipeMatch[j] >= 0)
                continue;
            Change change{Change::insert, parent, false, int(j), {}, {}, {}};
            pair.read->m_recipes.Unlink(readRecipes[j]);
            change.row.recipe.reset(readRecipes[j]);
            m_changes.push_back(std::move(change));
        }
        // A recipe kept takes the values read, at its index in the order read.
        for (size_t j = 0; j < readRecipes.size(); ++j) {
            const int m = recipeMatch[j];
            if (m < 0 || SameValues(*folder.m_recipes[size_t(m)], *readRecipes[j]))
                continue;
            Change change{Change::modify, parent, false, int(j), {}, std::make_unique<Recipe>(),
                          std::make_unique<Recipe>()};
            change.before->CopyFrom(*folder.m_recipes[size_t(m)]);
            change.after->CopyFrom(*readRecipes[j]);
            m_changes.push_back(std::move(change));
        }
    }
    // What is left of the records read was matched; the rows kept hold it now.
    m_pRead.reset();
}

bool ReloadStep::Do(Change& change)
{
    CollectionFolder* folder = FolderFor(change.parent);
    if (!folder)
        return false;
    switch (change.kind) {
    case Change::remove:
        if (change.chapter)
            change.row.branch = Edit().TakeBranch(*folder, change.index);
        else
            change.row.recipe = Edit().TakeRecipe(*folder, folder->ChapterCount() + change.index);
        return change.row.branch || change.row.recipe;
    case Change::insert: {
        const Item placed = PutBack(change.parent, change.index, change.row);
        return placed.book || placed.recipe;
    }
    case Change::modify:
        return Edit().ChangeRecipe(*folder, folder->ChapterCount() + change.index, *change.after);
    }
    return false;
}

bool ReloadStep::Undo(Change& change)
{
    CollectionFolder* folder = FolderFor(change.parent);
    if (!folder)
        return false;
    switch (change.kind) {
    case Change::remove: {
        const Item placed = PutBack(change.parent, change.index, change.row);
        return placed.book || placed.recipe;
    }
    case Change::insert:
        if (change.chapter)
            change.row.branch = Edit().TakeBranch(*folder, change.index);
        else
            change.row.recipe = Edit().TakeRecipe(*folder, folder->ChapterCount() + change.index);
        return change.row.branch || change.row.recipe;
    case Change::modify:
        return Edit().ChangeRecipe(*folder, folder->ChapterCount() + change.index, *change.before);
    }
    return false;
}

bool ReloadStep::Apply()
{
    if (Edit().IsHeld())
        return false;
    for (size_t i = 0; i < m_changes.size(); ++i) {
        if (!Do(m_changes[i])) {
            // Cannot happen while the rows are as planned; if it did, what
            // was done is taken back so the collection is as it was.
            while (i-- > 0)
                Undo(m_changes[i]);
            return false;
        }
    }
    return true;
}

bool ReloadStep::Revert()
{
    if (Edit().IsHeld())
        return false;
    for (size_t i = m_changes.size(); i-- > 0;) {
        if (!Undo(m_changes[i])) {
            while (++i < m_changes.size())
                Do(m_changes[i]);
            return false;
        }
    }
    return true;
}
