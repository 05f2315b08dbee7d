#include "find/RecipeTags.h"

#include "model/NameCollator.h"

#include <QHash>

#include <algorithm>

namespace {

void Count(const RcpBook& book, QHash<QString, size_t>& index, std::vector<TagCount>& counts)
{
    for (const RcpBookNode* chapter = book.m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
        Count(*chapter, index, counts);
    for (const RecipeNode* recipe = book.m_recipes.m_pHead; recipe; recipe = recipe->m_pNext) {
        const RcpRecipeExtras* extras = recipe->GetExtras();
        if (!extras)
            continue;
        // A recipe that carries a tag twice counts once.
        QStringList seen;
        for (const QString& tag : extras->m_tags) {
            const QString key = tag.toCaseFolded();
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen << key;
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.insert(key, counts.size());
                counts.push_back({tag, 0});
            }
            ++counts[*it].count;
        }
    }
}

int CopyTagged(const RcpBook& book, const QString& key, RcpBook& into)
{
    int count = 0;
    for (const RcpBookNode* chapter = book.m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
        count += CopyTagged(*chapter, key, into);
    for (const RecipeNode* recipe = book.m_recipes.m_pHead; recipe; recipe = recipe->m_pNext) {
        if (!HasTag(*recipe, key))
            continue;
        into.m_recipes.InsertNew(nullptr, false)->CopyFrom(*recipe);
        ++count;
    }
    return count;
}

} // namespace

QStringList RecipeTags(const Recipe& recipe)
{
    const RcpRecipeExtras* extras = recipe.GetExtras();
    return extras ? extras->m_tags : QStringList();
}

std::vector<TagCount> CountTags(const std::vector<const RcpBookList*>& collections)
{
    QHash<QString, size_t> index;
    std::vector<TagCount> counts;
    for (const RcpBookList* books : collections)
        for (const RcpBookNode* book = books->m_pHead; book; book = book->m_pNext)
            Count(*book, index, counts);
    const NameCollator& collator = NameCollator::ForCurrentLocale();
    std::stable_sort(counts.begin(), counts.end(),
                     [&collator](const TagCount& a, const TagCount& b) { return collator.Compare(a.tag, b.tag) < 0; });
    return counts;
}

std::vector<TagCount> CountTags(const RcpBookList& books)
{
    return CountTags(std::vector<const RcpBookList*>{&books});
}

bool HasTag(const Recipe& recipe, const QString& tag)
{
    const QString key = tag.toCaseFolded();
    for (const QString& own : RecipeTags(recipe))
        if (own.toCaseFolded() == key)
            return true;
    return false;
}

int CopyTagged(const RcpBookList& books, const QString& tag, RcpBook& into)
{
    int count = 0;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        count += CopyTagged(*book, tag, into);
    return count;
}
