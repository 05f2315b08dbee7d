/*
 * Holds the list as one State value, entries and bought marks together, and undoes changes by
 * keeping whole copies of it. An edit checks its input first, returns early when nothing would
 * change, then calls Remember, changes m_state and emits Changed. Resolve and Relocate follow what
 * happened to the recipes outside the list, so they rewrite the kept copies too instead of adding
 * a step. Entry ids tie an entry to its copies across those states, and Merged turns the found
 * entries into the list to buy.
 */
#include "shopping/ShoppingList.h"

#include "shopping/RecipeWalk.h"

#include <QHash>

#include <cmath>

namespace {

// How many steps Undo goes back.
constexpr size_t kUndoSteps = 100;

// Accepts 0.5 and 1000000, refuses 0, negatives, NaN and infinity. Add relies on the refusal of 0
// to mean "not given".
bool Usable(double value)
{
    return std::isfinite(value) && value > 0 && value <= 1e6;
}

} // namespace

// A recipe written for 4 and bought for 6 gives 6 / 4 = 1.5. An unusable number counts as 1, the
// recipe as written.
double ShoppingList::Entry::Factor() const
{
    if (data.servings.IsKnown())
        return Usable(servings) ? servings / data.servings.amount : 1;
    return Usable(factor) ? factor : 1;
}

ShoppingList::ShoppingList(QObject* parent) : QObject(parent) {}

// Must run before the change, since it copies m_state as it stands. The 101st step pushes out the
// oldest, and a new edit ends what could be redone.
void ShoppingList::Remember()
{
    m_undo.push_back(m_state);
    if (m_undo.size() > kUndoSteps)
        m_undo.erase(m_undo.begin());
    m_redo.clear();
}

QStringList ShoppingList::Add(const QString& collection, const QStringList& path, const RecipeData& data,
                              double servings, double factor)
{
    Entry entry;
    entry.collection = collection;
    entry.path = path;
    entry.found = true;
    entry.data = data;
    // Without usable servings a recipe for 4 goes on the list for 4.
    entry.servings = Usable(servings) ? servings : data.servings.amount;
    entry.factor = Usable(factor) ? factor : 1;
    return AddAll({entry});
}

bool ShoppingList::Contains(const QString& collection, const QStringList& path) const
{
    for (const Entry& entry : m_state.entries)
        if (entry.collection == collection && entry.path == path)
            return true;
    return false;
}

// Checks the batch against the list and against itself before touching either stack, so a batch of
// known recipes alone leaves undo and redo as they were.
QStringList ShoppingList::AddAll(const std::vector<Entry>& entries)
{
    QStringList already;
    std::vector<Entry> fresh;
    QSet<QString> adding;
    for (const Entry& entry : entries) {
        // The zero character keeps the names apart: the path "a", "b" and the single name "ab"
        // give different keys.
        const QString key = entry.collection + QChar(0) + entry.path.join(QChar(0));
        if (Contains(entry.collection, entry.path) || adding.contains(key)) {
            if (!already.contains(entry.Name()))
                already.append(entry.Name());
            continue;
        }
        adding.insert(key);
        fresh.push_back(entry);
        // A fresh id replaces whatever the caller's entry carried. Counting starts at 1, so 0
        // stays the mark of an entry not yet numbered.
        fresh.back().id = ++m_nLastId;
    }
    if (fresh.empty())
        return already;
    Remember();
    m_state.entries.insert(m_state.entries.end(), fresh.begin(), fresh.end());
    emit Changed();
    return already;
}

void ShoppingList::Remove(int index)
{
    if (index < 0 || size_t(index) >= m_state.entries.size())
        return;
    Remember();
    m_state.entries.erase(m_state.entries.begin() + index);
    emit Changed();
}

void ShoppingList::SetServings(int index, double servings)
{
    if (index < 0 || size_t(index) >= m_state.entries.size() || !Usable(servings))
        return;
    Entry& entry = m_state.entries[size_t(index)];
    // Remember copies m_state and leaves its entries where they are, so this reference still holds
    // for the write after it.
    double& value = entry.data.servings.IsKnown() ? entry.servings : entry.factor;
    // The same number again must not cost an undo step or clear redo.
    if (value == servings)
        return;
    Remember();
    value = servings;
    emit Changed();
}

void ShoppingList::SetBought(const QString& key, bool bought)
{
    if (m_state.bought.contains(key) == bought)
        return;
    Remember();
    if (bought)
        m_state.bought.insert(key);
    else
        m_state.bought.remove(key);
    emit Changed();
}

void ShoppingList::Clear()
{
    if (m_state.entries.empty() && m_state.bought.isEmpty())
        return;
    Remember();
    m_state = State();
    emit Changed();
}

void ShoppingList::Resolve(const Resolver& resolver, const QString& onlyCollection)
{
    // Each recipe is looked up once; the steps to undo take what the list
    // found now for the recipes it still has, and keep the rest as it was.
    QHash<quint64, std::optional<RecipeData>> looked;
    // Tells whether the entry differs afterwards. Still missing, or found with the same
    // ingredients and amount, is no change.
    const auto update = [](Entry& entry, const std::optional<RecipeData>& data) {
        const bool found = data.has_value();
        if (found == entry.found && (!found || (data->ingredients == entry.data.ingredients
                                                && data->servings.amount == entry.data.servings.amount)))
            return false;
        entry.found = found;
        if (found) {
            entry.data = *data;
            // An entry loaded without servings holds 0 and takes the recipe's own number; one set
            // to 6 keeps 6 even if the recipe now says 8.
            if (entry.data.servings.IsKnown() && !Usable(entry.servings))
                entry.servings = entry.data.servings.amount;
        } else {
            // Its servings stay, for when it is back.
            entry.data.ingredients.clear();
        }
        return true;
    };
    bool changed = false;
    for (Entry& entry : m_state.entries) {
        // A collection never saved has nothing to look in: what was added stays.
        if (entry.collection.isEmpty() || (!onlyCollection.isEmpty() && entry.collection != onlyCollection))
            continue;
        auto it = looked.find(entry.id);
        if (it == looked.end())
            it = looked.insert(entry.id, resolver(entry));
        // update stands first: placed after the "or" it would be skipped once an earlier entry had
        // changed.
        changed = update(entry, *it) || changed;
    }
    // These states are not on show, so their results do not count towards Changed.
    for (std::vector<State>* states : {&m_undo, &m_redo}) {
        for (State& state : *states) {
            for (Entry& entry : state.entries) {
                const auto it = looked.constFind(entry.id);
                if (it != looked.constEnd())
                    update(entry, *it);
            }
        }
    }
    if (changed)
        emit Changed();
}

// Ids go on from the last one given, so an id from the former list cannot name an entry of the new
// one.
void ShoppingList::Reset(std::vector<Entry> entries, QSet<QString> bought)
{
    m_state.entries = std::move(entries);
    for (Entry& entry : m_state.entries)
        entry.id = ++m_nLastId;
    m_state.bought = std::move(bought);
    m_undo.clear();
    m_redo.clear();
    emit Changed();
}

std::vector<std::pair<quint64, QStringList>> ShoppingList::EntriesIn(const QString& collection) const
{
    std::vector<std::pair<quint64, QStringList>> found;
    QSet<quint64> seen;
    const auto gather = [&](const State& state) {
        for (const Entry& entry : state.entries) {
            if (entry.collection == collection && !seen.contains(entry.id)) {
                seen.insert(entry.id);
                found.emplace_back(entry.id, entry.path);
            }
        }
    };
    // The current state goes first: an entry also held by older steps is reported with its present
    // path if it is in this collection now.
    gather(m_state);
    for (const std::vector<State>* states : {&m_undo, &m_redo})
        for (const State& state : *states)
            gather(state);
    return found;
}

std::optional<ShoppingList::Place> ShoppingList::PlaceOf(quint64 id) const
{
    const auto in = [id](const State& state) -> std::optional<Place> {
        for (const Entry& entry : state.entries)
            if (entry.id == id)
                return Place{entry.collection, entry.path};
        return std::nullopt;
    };
    if (auto place = in(m_state))
        return place;
    for (const std::vector<State>* states : {&m_undo, &m_redo})
        for (const State& state : *states)
            if (auto place = in(state))
                return place;
    return std::nullopt;
}

void ShoppingList::Relocate(const QHash<quint64, Place>& moved)
{
    if (moved.isEmpty())
        return;
    const auto relocate = [&](State& state) {
        bool changed = false;
        for (Entry& entry : state.entries) {
            const auto it = moved.constFind(entry.id);
            if (it != moved.constEnd() && (it->collection != entry.collection || it->path != entry.path)) {
                entry.collection = it->collection;
                entry.path = it->path;
                changed = true;
            }
        }
        return changed;
    };
    // The steps are corrected silently; only a difference in the list on show is worth a signal.
    for (std::vector<State>* states : {&m_undo, &m_redo})
        for (State& state : *states)
            relocate(state);
    if (relocate(m_state))
        emit Changed();
}

std::vector<ShoppingMerge::Group> ShoppingList::Merged(int glassMillilitres, bool metric) const
{
    ShoppingMerge merge(glassMillilitres, metric);
    for (const Entry& entry : m_state.entries)
        if (entry.found)
            merge.AddRecipe(RecipeWalk::PathText(entry.path), entry.data.ingredients, entry.Factor());
    return merge.Groups();
}

// Moves states between the stacks without copying them. With A and B to undo and C on show, one
// Undo leaves A to undo, B on show and C to redo. Remember is not called, as it would clear
// m_redo.
void ShoppingList::Undo()
{
    if (m_undo.empty())
        return;
    m_redo.push_back(std::move(m_state));
    m_state = std::move(m_undo.back());
    m_undo.pop_back();
    emit Changed();
}

// Needs no check against kUndoSteps: a state in m_redo got there by an Undo that took one off
// m_undo.
void ShoppingList::Redo()
{
    if (m_redo.empty())
        return;
    m_undo.push_back(std::move(m_state));
    m_state = std::move(m_redo.back());
    m_redo.pop_back();
    emit Changed();
}
