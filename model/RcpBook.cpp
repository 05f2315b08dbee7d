#include "model/RcpBook.h"

#include "model/Archive.h"
#include "model/NameCollator.h"
#include "model/TextExport.h"

namespace {

// Fewest bytes a record takes in a file: a book is an empty name and two
// counts, a recipe four empty names and a rating.
constexpr qint64 kMinBookBytes = 1 + 4 + 4;
constexpr qint64 kMinRecipeBytes = 4 * 1 + 2;

// Appends copies of source's chapters and recipes to target, which must be a
// book outside source.
void AppendCopies(RcpBook& target, const RcpBook& source)
{
    for (const RcpBookNode* chapter = source.m_chapters.m_pHead; chapter; chapter = chapter->m_pNext) {
        RcpBookNode* copy = target.m_chapters.InsertNew(nullptr, false);
        copy->m_strName = chapter->m_strName;
        AppendCopies(*copy, *chapter);
    }
    for (const RecipeNode* recipe = source.m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
        target.m_recipes.InsertNew(nullptr, false)->CopyFrom(*recipe);
}

} // namespace

void RcpBook::ClearContents()
{
    m_chapters.DeleteAll();
    m_recipes.DeleteAll();
}

void RcpBook::SortContents()
{
    m_chapters.SortByName();
    m_recipes.SortByName();
}

void RcpBook::CopyContentsFrom(const RcpBook& source)
{
    // Build the copy apart first: appending while walking the source would
    // never end when the source is this book or one that holds it.
    RcpBook copy;
    copy.m_strName = source.m_strName;
    AppendCopies(copy, source);

    m_strName = copy.m_strName;
    while (RcpBookNode* chapter = copy.m_chapters.m_pHead)
        m_chapters.MoveIn(chapter, nullptr, false);
    while (RecipeNode* recipe = copy.m_recipes.m_pHead)
        m_recipes.MoveIn(recipe, nullptr, false);
}

void RcpBook::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    Archive::NestingGuard guard(ar);
    m_strName = ar.ReadString();

    // A node joins its list before its record is read; a failed read leaves a
    // partial tree that the caller throws away.
    const qint32 chapters = qint32(ar.ReadDWord());
    ar.CheckCount(chapters, kMinBookBytes);
    for (qint32 i = 0; i < chapters; ++i)
        m_chapters.InsertNew(nullptr, false)->Serialize(ar);

    const qint32 recipes = qint32(ar.ReadDWord());
    ar.CheckCount(recipes, kMinRecipeBytes);
    for (qint32 i = 0; i < recipes; ++i)
        m_recipes.InsertNew(nullptr, false)->Serialize(ar);
}

void RcpBook::Store(Archive& ar) const
{
    ar.WriteString(m_strName);
    ar.WriteDWord(quint32(m_chapters.m_nCount));
    for (const RcpBookNode* chapter = m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
        chapter->Store(ar);
    ar.WriteDWord(quint32(m_recipes.m_nCount));
    for (const RecipeNode* recipe = m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
        recipe->Store(ar);
}

void RcpBook::WriteText(QIODevice& file) const
{
    AppendText(file, LayoutField(m_strName).toString() + QLatin1String("\r\n\r\n"));
    for (const RcpBookNode* chapter = m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
        chapter->WriteText(file);
    for (const RecipeNode* recipe = m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
        recipe->WriteText(file);
}

template <>
void RcpList<RcpBook>::SortByName()
{
    SortListByName(*this, [](RcpBookNode& book) { book.SortContents(); });
}
