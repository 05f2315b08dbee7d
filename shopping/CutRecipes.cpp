/*
 * Recognises recipes that were cut and keeps the shopping list entries waiting for them to
 * reappear. Recipes are compared by identity, their texts with links brought to one form, because
 * a copy may spell its links differently. Held tells which departing recipes the clipboard has,
 * Add queues an entry, and Take hands it out once a matching recipe arrives. Both searches compare
 * the name before building a full identity.
 */
#include "shopping/CutRecipes.h"

#include "model/RecipeLinks.h"

#include <algorithm>

namespace {

// Every link found is rewritten, short ones too, so that both sides of a comparison have gone
// through the same NameKey and LinkText.
QString Reduced(const RcpText& text)
{
    QString plain = text.ToString();
    if (!RecipeLinks::MayHoldLinks(text))
        return plain;
    const std::vector<RecipeLinks::Link> links = RecipeLinks::Find(plain);
    // From the last, so that the earlier links' places stay where they are.
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        plain.replace(it->start, it->length,
                      RecipeLinks::LinkText(RecipeLinks::NameKey(RecipeLinks::Parts(it->target).last())));
    return plain;
}

} // namespace

CutRecipes::Identity CutRecipes::IdentityOf(const Recipe& recipe)
{
    Identity identity;
    // The name must come first in Fields(): Held and Take compare the first element of an identity
    // with the reduced m_strName.
    for (RcpText Recipe::*field : RecipeLinks::Fields())
        identity << Reduced(recipe.*field);
    return identity;
}

// The result has the length and order of leaving, and is all false when the clipboard is empty.
std::vector<bool> CutRecipes::Held(const std::vector<const Recipe*>& leaving) const
{
    std::vector<bool> held(leaving.size(), false);
    if (leaving.empty() || m_clipboard.IsEmpty())
        return held;
    std::vector<Identity> identities;
    QSet<QString> names;
    for (const Recipe* recipe : leaving) {
        identities.push_back(IdentityOf(*recipe));
        names.insert(identities.back().first());
    }
    // The identities of the held recipes that may be one of those leaving:
    // a held book may be large, and only those of their names are read whole.
    QSet<Identity> copies;
    const auto look = [&](const Recipe& copy) {
        if (names.contains(Reduced(copy.m_strName)))
            copies.insert(IdentityOf(copy));
    };
    if (m_clipboard.GetKind() == RcpClipboard::kindRecipe) {
        look(m_clipboard.GetRecipe());
    } else {
        // An explicit stack walks the nested chapters without recursion. The order of the visit
        // does not matter, as matches go into a set.
        std::vector<const RcpBook*> pending{&m_clipboard.GetBook()};
        while (!pending.empty()) {
            const RcpBook* book = pending.back();
            pending.pop_back();
            for (const RecipeNode* recipe = book->m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
                look(*recipe);
            for (const RcpBookNode* chapter = book->m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
                pending.push_back(chapter);
        }
    }
    // Copies are not counted: two identical recipes leaving together are both held by a single
    // copy on the clipboard.
    for (size_t i = 0; i < leaving.size(); ++i)
        held[i] = copies.contains(identities[i]);
    return held;
}

bool CutRecipes::IsWaiting(quint64 id) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(), [id](const Waiting& waiting) { return waiting.id == id; });
}

void CutRecipes::Add(Waiting waiting)
{
    // Removing the old entry first keeps each id in the list at most once.
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [&](const Waiting& other) { return other.id == waiting.id; }),
                    m_waiting.end());
    m_waiting.push_back(std::move(waiting));
}

std::optional<CutRecipes::Waiting> CutRecipes::Take(const Recipe& recipe)
{
    if (m_waiting.empty())
        return std::nullopt;
    // The name first: most recipes that come in are none of those waited for.
    const QString name = Reduced(recipe.m_strName);
    const auto named = [&name](const Waiting& waiting) { return waiting.identity.first() == name; };
    if (std::none_of(m_waiting.begin(), m_waiting.end(), named))
        return std::nullopt;
    const Identity identity = IdentityOf(recipe);
    // Among entries with equal identities the one added earliest wins; the next matching recipe
    // takes the next one.
    const auto it = std::find_if(m_waiting.begin(), m_waiting.end(),
                                 [&identity](const Waiting& waiting) { return waiting.identity == identity; });
    if (it == m_waiting.end())
        return std::nullopt;
    // Moved out before the erase, which invalidates the iterator.
    Waiting taken = std::move(*it);
    m_waiting.erase(it);
    return taken;
}

void CutRecipes::DropIn(const QString& collection)
{
    // Matched by where the entry waits, not by its file place: one that merely has its file place
    // in this collection stays.
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [&](const Waiting& waiting) { return waiting.before.collection == collection; }),
                    m_waiting.end());
}
