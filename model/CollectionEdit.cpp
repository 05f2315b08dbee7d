/*
 * Changes linked lists of book, chapter and recipe records together with a parallel tree of folder
 * arrays, so that a row number leads straight to a record. An edit refuses while held or when its
 * arguments do not fit, reserves any array room it needs, tells the recorder while the lists still
 * stand as before, and only then changes lists and arrays and tells the observer. Two hash maps
 * lead from a record, or from the recipe list that owns a recipe, back to its folder. The set of
 * link holders is filled on first demand.
 */
#include "model/CollectionEdit.h"

#include "model/CollectionRecorder.h"
#include "model/RecipeLinks.h"

#include <algorithm>
#include <new>

namespace {

// Room for one more element, growing by half: an array that grows one
// element at a time must not be copied whole each time.
template <class Vector>
void MakeRoomForOne(Vector& v)
{
    // A full array of 8 gets room for 8 + 4 + 8 = 20, an empty one for 8. Callers do this before
    // they announce a change, so the later insert does not have to allocate.
    if (v.size() == v.capacity())
        v.reserve(v.size() + v.size() / 2 + 8);
}

// Observer calls for an edit without observer.
class NoObserver : public CollectionObserver
{
public:
    void BeginInsertRows(const CollectionFolder&, int, int) override {}
    void EndInsertRows() override {}
    void BeginRemoveRows(const CollectionFolder&, int, int) override {}
    void EndRemoveRows() override {}
    void BeginMoveRow(const CollectionFolder&, int, const CollectionFolder&, int) override {}
    void EndMoveRow() override {}
    void RowChanged(const CollectionFolder&, int) override {}
    void BeginRearrange(const CollectionFolder&) override {}
    void EndRearrange(const CollectionFolder&) override {}
    void BeginReset() override {}
    void EndReset() override {}
};

CollectionObserver& Observer(CollectionObserver* pObserver)
{
    // One shared object without state, so edits can call the observer without testing for null.
    static NoObserver none;
    return pObserver ? *pObserver : none;
}

// Folders below (and with) folder, walked without recursion: chapters may
// nest deeper than the stack would allow.
template <class Folder, class Visit>
void ForEachFolder(Folder& folder, Visit visit)
{
    std::vector<Folder*> stack{&folder};
    while (!stack.empty()) {
        Folder* f = stack.back();
        stack.pop_back();
        // The visit comes before the chapters are read, so a visitor may replace m_chapters, as
        // Rearrange does, and the walk goes on with the new array. A parent is visited before what
        // lies below it, but siblings come last to first.
        visit(*f);
        for (const auto& chapter : f->m_chapters)
            stack.push_back(chapter.get());
    }
}

} // namespace

CollectionEdit::CollectionEdit(RcpBookList& books) : m_books(books)
{
    // Observer and recorder are still null here, so the first build is announced to nobody.
    Reset();
}

CollectionEdit::~CollectionEdit() = default;

RcpBookList& CollectionEdit::ChapterList(CollectionFolder& folder)
{
    // The books at the top hang in m_books itself; the root has no record whose chapter list could
    // be used.
    return folder.IsRoot() ? m_books : folder.m_pBook->m_chapters;
}

std::unique_ptr<CollectionFolder> CollectionEdit::BuildFolder(RcpBookNode* pBook, CollectionFolder* pParent,
                                                              int row)
{
    auto top = std::make_unique<CollectionFolder>();
    top->m_pBook = pBook;
    top->m_pParent = pParent;
    top->m_nRow = row;
    std::vector<CollectionFolder*> stack{top.get()};
    while (!stack.empty()) {
        CollectionFolder* folder = stack.back();
        stack.pop_back();
        // The maps hold plain pointers. They stay good when the unique_ptr is later moved into a
        // parent's array, because the folder itself does not change address.
        m_folders.insert(folder->m_pBook, folder);
        m_recipeFolders.insert(&folder->m_pBook->m_recipes, folder);
        RcpBook& book = *folder->m_pBook;
        // A negative count would turn into a huge size_t, hence the floor of 0.
        folder->m_chapters.reserve(size_t(std::max(0, book.m_chapters.m_nCount)));
        for (RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext) {
            auto chapter = std::make_unique<CollectionFolder>();
            chapter->m_pBook = c;
            chapter->m_pParent = folder;
            // Read before the push_back below, the count is the index the new chapter is about to
            // get: 0, then 1, and so on.
            chapter->m_nRow = folder->ChapterCount();
            stack.push_back(chapter.get());
            folder->m_chapters.push_back(std::move(chapter));
        }
        // Room to grow: growing a large array later copies it whole, and the
        // first add after opening should not pay for that.
        const size_t recipes = size_t(std::max(0, book.m_recipes.m_nCount));
        // 100 recipes get room for 125; fewer than 4 get no spare room, and MakeRoomForOne takes
        // over from there.
        folder->m_recipes.reserve(recipes + recipes / 4);
        for (RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext)
            folder->m_recipes.push_back(r);
    }
    return top;
}

void CollectionEdit::Reset()
{
    CollectionObserver& observer = Observer(m_pObserver);
    if (m_pRecorder)
        m_pRecorder->RecordsReset();
    observer.BeginReset();
    m_folders.clear();
    m_recipeFolders.clear();
    // The holders point at recipes of the replaced records, so they are dropped and worked out
    // again by the next LinkHolders call.
    m_linkHolders.clear();
    m_bLinkHoldersKnown = false;
    m_root.m_chapters.clear();
    m_root.m_recipes.clear();
    m_root.m_chapters.reserve(size_t(std::max(0, m_books.m_nCount)));
    // ChapterCount is taken while the argument list is evaluated, before the push_back, so it is
    // the row of the book being built.
    for (RcpBookNode* b = m_books.m_pHead; b; b = b->m_pNext)
        m_root.m_chapters.push_back(BuildFolder(b, &m_root, m_root.ChapterCount()));
    observer.EndReset();
}

void CollectionEdit::ReportReread()
{
    // Only the recorder is told; arrays, maps and link holders are left as they stand.
    if (m_pRecorder)
        m_pRecorder->RecordsReset();
}

void CollectionEdit::ForgetFolders(const CollectionFolder& folder)
{
    // Has to run while the folders and their records are alive, since the keys to remove are read
    // from them.
    ForEachFolder(folder, [this](const CollectionFolder& f) {
        m_folders.remove(f.m_pBook);
        m_recipeFolders.remove(&f.m_pBook->m_recipes);
        if (!m_linkHolders.empty()) {
            for (RecipeNode* r : f.m_recipes)
                m_linkHolders.erase(r);
        }
    });
}

void CollectionEdit::CheckLinks(RecipeNode* pRecipe)
{
    // Before the first LinkHolders call there is no set to keep up, and that call will look at the
    // recipe anyway.
    if (!m_bLinkHoldersKnown)
        return;
    try {
        if (RecipeLinks::MayHoldLinks(*pRecipe))
            m_linkHolders.insert(pRecipe);
        else
            m_linkHolders.erase(pRecipe);
    } catch (const std::bad_alloc&) {
        // The change itself is made; the holders are worked out again.
        m_linkHolders.clear();
        // Cleared together with the set: an empty set still marked as known would say that no
        // recipe holds links.
        m_bLinkHoldersKnown = false;
    }
}

const CollectionEdit::RecipeSet& CollectionEdit::LinkHolders() const
{
    if (m_bLinkHoldersKnown)
        return m_linkHolders;
    ForEachFolder(m_root, [this](const CollectionFolder& f) {
        for (RecipeNode* r : f.m_recipes) {
            if (RecipeLinks::MayHoldLinks(*r))
                m_linkHolders.insert(r);
        }
    });
    // Set only after the whole walk. If an insert throws midway, the next call walks again, and
    // recipes already in the set do no harm.
    m_bLinkHoldersKnown = true;
    // This is the live set, which later edits change; a caller that edits while looping over it
    // needs its own copy.
    return m_linkHolders;
}

void CollectionEdit::Renumber(CollectionFolder& folder, int from)
{
    for (int i = std::max(0, from); i < folder.ChapterCount(); ++i)
        folder.m_chapters[size_t(i)]->m_nRow = i;
}

int CollectionEdit::RowOf(const RecipeNode* pRecipe, CollectionFolder** ppParent) const
{
    // Cleared first, so that every early return leaves a null folder beside the -1.
    if (ppParent)
        *ppParent = nullptr;
    // The owner of a recipe is the list it hangs in, and that list's address is the key. A recipe
    // in no list of this collection finds nothing.
    CollectionFolder* folder = pRecipe ? m_recipeFolders.value(pRecipe->m_pOwner, nullptr) : nullptr;
    if (!folder)
        return -1;
    const auto found = std::find(folder->m_recipes.begin(), folder->m_recipes.end(), pRecipe);
    if (found == folder->m_recipes.end())
        return -1;
    if (ppParent)
        *ppParent = folder;
    // Chapters take the first rows of a folder: with 3 chapters, the recipe at index 2 is in row
    // 5.
    return folder->ChapterCount() + int(found - folder->m_recipes.begin());
}

bool CollectionEdit::RowHolds(const CollectionFolder& parent, int row, const RecipeNode* pRecipe)
{
    if (!pRecipe)
        return false;
    if (const RecipeNode* recipe = parent.RecipeAt(row))
        return recipe == pRecipe;
    const CollectionFolder* branch = parent.ChapterAt(row);
    if (!branch)
        return false;
    bool found = false;
    ForEachFolder(*branch, [&](const CollectionFolder& f) {
        // The walk cannot be stopped early; once the recipe is found, the remaining folders are
        // visited without a search.
        found = found || std::find(f.m_recipes.begin(), f.m_recipes.end(), pRecipe) != f.m_recipes.end();
    });
    return found;
}

RcpBookNode* CollectionEdit::AddBook(const QString& name)
{
    auto book = std::make_unique<RcpBookNode>();
    book->m_strName = name;
    return InsertBranch(m_root, -1, std::move(book));
}

RcpBookNode* CollectionEdit::AddChapter(CollectionFolder& parent, const QString& name)
{
    // InsertBranch would accept the root and make the new record a book, so the root is turned
    // away here.
    if (parent.IsRoot())
        return nullptr;
    auto chapter = std::make_unique<RcpBookNode>();
    chapter->m_strName = name;
    return InsertBranch(parent, -1, std::move(chapter));
}

RecipeNode* CollectionEdit::AddRecipe(CollectionFolder& parent, const Recipe& source)
{
    auto recipe = std::make_unique<RecipeNode>();
    // The new record is a copy, so source stays with the caller. InsertRecipe refuses the root,
    // and the copy is then deleted with its unique_ptr.
    recipe->CopyFrom(source);
    return InsertRecipe(parent, -1, std::move(recipe));
}

RcpBookNode* CollectionEdit::InsertBranch(CollectionFolder& parent, int index, std::unique_ptr<RcpBookNode> branch)
{
    if (m_bHeld)
        return nullptr;
    // A branch with an owner still hangs in some list and must be taken out before it is put in
    // here.
    if (!branch || branch->m_pOwner || index > parent.ChapterCount())
        return nullptr;
    if (index < 0)
        index = parent.ChapterCount();
    RcpBookList& list = ChapterList(parent);
    CollectionObserver& observer = Observer(m_pObserver);
    // Everything that can fail (memory) happens before anyone is told.
    std::unique_ptr<CollectionFolder> folder = BuildFolder(branch.get(), &parent, index);
    MakeRoomForOne(parent.m_chapters);
    if (m_pRecorder)
        m_pRecorder->BranchInserted(parent, index, *branch);

    // Chapters come before recipes, so the index among the chapters is also the row.
    observer.BeginInsertRows(parent, index, index);
    RcpBookNode* node = branch.release();
    // The array still has its old order here, so the chapter at index is the one the new node must
    // precede. The array insert has to come after this.
    if (index < parent.ChapterCount())
        list.MoveIn(node, parent.m_chapters[size_t(index)]->m_pBook, true);
    else
        list.MoveIn(node, nullptr, false);
    CollectionFolder* inserted = folder.get();
    parent.m_chapters.insert(parent.m_chapters.begin() + index, std::move(folder));
    // BuildFolder already gave the new folder its row; only those behind it have shifted.
    Renumber(parent, index + 1);
    ForEachFolder(*inserted, [this](const CollectionFolder& f) {
        for (RecipeNode* r : f.m_recipes)
            CheckLinks(r);
    });
    observer.EndInsertRows();
    return node;
}

RecipeNode* CollectionEdit::InsertRecipe(CollectionFolder& parent, int index, std::unique_ptr<RecipeNode> recipe)
{
    if (m_bHeld)
        return nullptr;
    const int count = int(parent.m_recipes.size());
    if (parent.IsRoot() || !recipe || recipe->m_pOwner || index > count)
        return nullptr;
    if (index < 0)
        index = count;
    RecipeList& list = parent.m_pBook->m_recipes;
    // Done while the record is still owned by the parameter, so that running out of memory leaves
    // list and array alike.
    MakeRoomForOne(parent.m_recipes);
    if (m_pRecorder)
        m_pRecorder->RecipeInserted(parent, index, *recipe);

    // With 2 chapters, index 3 among the recipes is row 5.
    const int row = parent.ChapterCount() + index;
    CollectionObserver& observer = Observer(m_pObserver);
    observer.BeginInsertRows(parent, row, row);
    RecipeNode* node = recipe.release();
    if (index < count)
        list.MoveIn(node, parent.m_recipes[size_t(index)], true);
    else
        list.MoveIn(node, nullptr, false);
    parent.m_recipes.insert(parent.m_recipes.begin() + index, node);
    CheckLinks(node);
    observer.EndInsertRows();
    return node;
}

std::unique_ptr<RcpBookNode> CollectionEdit::TakeBranch(CollectionFolder& parent, int row)
{
    if (m_bHeld)
        return nullptr;
    CollectionFolder* folder = parent.ChapterAt(row);
    if (!folder)
        return nullptr;
    // Told first, while the row still leads to the record that is about to go.
    if (m_pRecorder)
        m_pRecorder->RowRemoved(parent, row);
    CollectionObserver& observer = Observer(m_pObserver);
    observer.BeginRemoveRows(parent, row, row);
    RcpBookNode* node = folder->m_pBook;
    // Must come before the erase below, which destroys the folder and everything under it; node
    // was saved above for the same reason.
    ForgetFolders(*folder);
    ChapterList(parent).Unlink(node);
    parent.m_chapters.erase(parent.m_chapters.begin() + row);
    Renumber(parent, row);
    observer.EndRemoveRows();
    return std::unique_ptr<RcpBookNode>(node);
}

std::unique_ptr<RecipeNode> CollectionEdit::TakeRecipe(CollectionFolder& parent, int row)
{
    if (m_bHeld)
        return nullptr;
    RecipeNode* node = parent.RecipeAt(row);
    if (!node)
        return nullptr;
    if (m_pRecorder)
        m_pRecorder->RowRemoved(parent, row);
    CollectionObserver& observer = Observer(m_pObserver);
    observer.BeginRemoveRows(parent, row, row);
    parent.m_pBook->m_recipes.Unlink(node);
    // The row counts chapters too, the array does not: with 2 chapters, row 5 is recipe index 3.
    parent.m_recipes.erase(parent.m_recipes.begin() + (row - parent.ChapterCount()));
    m_linkHolders.erase(node);
    observer.EndRemoveRows();
    return std::unique_ptr<RecipeNode>(node);
}

bool CollectionEdit::Delete(CollectionFolder& parent, int row)
{
    // The records go once no row leads to them any more.
    if (parent.IsChapterRow(row))
        return TakeBranch(parent, row) != nullptr;
    // The returned owner is a temporary, so the record is deleted at the end of this statement. A
    // row that is not there gives null and thus false.
    return TakeRecipe(parent, row) != nullptr;
}

bool CollectionEdit::MoveRow(CollectionFolder& from, int row, CollectionFolder& to, int destination)
{
    if (m_bHeld)
        return false;
    CollectionObserver& observer = Observer(m_pObserver);
    if (CollectionFolder* folder = from.ChapterAt(row)) {
        // Chapters stay ahead of recipes; a branch never goes into itself.
        if (destination < 0 || destination > to.ChapterCount() || to.IsIn(folder))
            return false;
        // Destinations count rows before the move, so both the place before the row itself and the
        // one right after it mean no change.
        if (&from == &to && (destination == row || destination == row + 1))
            return false;
        // Taking the row out shifts later ones down by one: row 1 moved to destination 4 in the
        // same folder is inserted at index 3.
        const int index = (&from == &to && destination > row) ? destination - 1 : destination;
        MakeRoomForOne(to.m_chapters);
        RcpBookNode* node = folder->m_pBook;
        // Looked up before the erase, which would shift the indices when both folders are the
        // same.
        RcpBookNode* before = destination < to.ChapterCount() ? to.m_chapters[size_t(destination)]->m_pBook : nullptr;
        if (m_pRecorder)
            m_pRecorder->RowMoved(from, row, to, destination);

        observer.BeginMoveRow(from, row, to, destination);
        // Takes ownership out of the slot first; otherwise the erase would destroy the folder with
        // everything below it.
        std::unique_ptr<CollectionFolder> moved = std::move(from.m_chapters[size_t(row)]);
        from.m_chapters.erase(from.m_chapters.begin() + row);
        RcpBookList& list = ChapterList(to);
        if (before)
            list.MoveIn(node, before, true);
        else
            list.MoveIn(node, nullptr, false);
        // Folder and record keep their addresses, so the maps stay right and only parent and row
        // numbers need mending.
        moved->m_pParent = &to;
        to.m_chapters.insert(to.m_chapters.begin() + index, std::move(moved));
        if (&from == &to) {
            // Rows ahead of both places are unaffected: moving row 4 to 1, or row 1 to index 3,
            // renumbers from 1.
            Renumber(to, std::min(row, index));
        } else {
            Renumber(from, row);
            Renumber(to, index);
        }
        observer.EndMoveRow();
        return true;
    }

    RecipeNode* node = from.RecipeAt(row);
    if (!node || to.IsRoot())
        return false;
    const int chapters = to.ChapterCount();
    const int count = int(to.m_recipes.size());
    // With 2 chapters and 3 recipes in the target, destinations 2 to 5 are accepted, 5 being the
    // end.
    if (destination < chapters || destination > chapters + count)
        return false;
    if (&from == &to && (destination == row || destination == row + 1))
        return false;
    const int i = row - from.ChapterCount();
    const int d = destination - chapters;
    RecipeNode* before = d < count ? to.m_recipes[size_t(d)] : nullptr;
    MakeRoomForOne(to.m_recipes);
    if (m_pRecorder)
        m_pRecorder->RowMoved(from, row, to, destination);

    observer.BeginMoveRow(from, row, to, destination);
    from.m_recipes.erase(from.m_recipes.begin() + i);
    if (before)
        to.m_pBook->m_recipes.MoveIn(node, before, true);
    else
        to.m_pBook->m_recipes.MoveIn(node, nullptr, false);
    // The same shift as for chapters: recipe index 0 moved before index 2 of its own folder lands
    // at index 1. Link holders need no update, as they are kept by record and no text changed.
    to.m_recipes.insert(to.m_recipes.begin() + ((&from == &to && d > i) ? d - 1 : d), node);
    observer.EndMoveRow();
    return true;
}

void CollectionEdit::Rearrange(CollectionFolder& top)
{
    ForEachFolder(top, [this](CollectionFolder& folder) {
        RcpBook& book = *folder.m_pBook;
        std::vector<std::unique_ptr<CollectionFolder>> chapters;
        chapters.reserve(folder.m_chapters.size());
        // The same folders in the records' new order.
        for (RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext)
            chapters.emplace_back(m_folders.value(c));
        // For a moment both arrays own the same folders. The old one must let go without deleting,
        // or the assignment below would destroy folders still in use.
        for (auto& old : folder.m_chapters)
            (void)old.release();
        folder.m_chapters = std::move(chapters);
        Renumber(folder, 0);
        size_t i = 0;
        // Overwrites the array in place, which needs as many recipes in the list as before: a
        // rearrangement may change order but not membership.
        for (RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext)
            folder.m_recipes[i++] = r;
    });
}

bool CollectionEdit::Sort(CollectionFolder& folder)
{
    if (m_bHeld)
        return false;
    if (folder.IsRoot())
        return false;
    if (m_pRecorder)
        m_pRecorder->FolderSorted(folder);
    CollectionObserver& observer = Observer(m_pObserver);
    observer.BeginRearrange(folder);
    folder.m_pBook->SortContents();
    // The sort touched only the records; the arrays are brought in line before the observer hears
    // the end.
    Rearrange(folder);
    observer.EndRearrange(folder);
    return true;
}

CollectionEdit::ContentsOrder CollectionEdit::SaveOrder(const CollectionFolder& folder) const
{
    ContentsOrder order;
    if (folder.IsRoot())
        return order;
    ForEachFolder(folder, [&order](const CollectionFolder& f) {
        // Entries hold plain pointers and own nothing, so a saved order is usable only while these
        // records exist.
        FolderOrder entry{f.m_pBook, {}, f.m_recipes};
        entry.chapters.reserve(f.m_chapters.size());
        for (const auto& chapter : f.m_chapters)
            entry.chapters.push_back(chapter->m_pBook);
        order.push_back(std::move(entry));
    });
    return order;
}

bool CollectionEdit::RestoreOrder(CollectionFolder& folder, const ContentsOrder& order)
{
    if (m_bHeld || folder.IsRoot())
        return false;
    // Only the same records under the same folders may come back.
    for (const FolderOrder& entry : order) {
        // The saved pointer serves only as a key here and is not followed until it is known to
        // belong to this collection. All entries are tested before the first move, so a refusal
        // changes nothing.
        const CollectionFolder* f = FolderOf(entry.book);
        if (!f || !f->IsIn(&folder) || f->ChapterCount() != int(entry.chapters.size())
            || f->m_recipes.size() != entry.recipes.size())
            return false;
    }
    if (m_pRecorder)
        m_pRecorder->FolderReordered(folder, order);
    CollectionObserver& observer = Observer(m_pObserver);
    observer.BeginRearrange(folder);
    // From A B C with saved order C A B: appending C leaves A B C, appending A gives B C A,
    // appending B gives C A B. Each entry touches only its own book's lists, so the sequence of
    // entries does not matter.
    for (const FolderOrder& entry : order) {
        // Each appended in turn: the list ends up in the saved order.
        for (RcpBookNode* chapter : entry.chapters)
            entry.book->m_chapters.MoveIn(chapter, nullptr, false);
        for (RecipeNode* recipe : entry.recipes)
            entry.book->m_recipes.MoveIn(recipe, nullptr, false);
    }
    Rearrange(folder);
    observer.EndRearrange(folder);
    return true;
}

bool CollectionEdit::Rename(CollectionFolder& parent, int row, const QString& name)
{
    if (m_bHeld)
        return false;
    CollectionFolder* folder = parent.ChapterAt(row);
    RecipeNode* recipe = parent.RecipeAt(row);
    if (!folder && !recipe)
        return false;
    if (m_pRecorder)
        m_pRecorder->RowRenamed(parent, row, name);
    if (folder) {
        folder->m_pBook->m_strName = name;
    } else {
        recipe->m_strName = name;
        // Only recipes are kept among the link holders, so renaming a book or chapter needs no
        // such check.
        CheckLinks(recipe);
    }
    Observer(m_pObserver).RowChanged(parent, row);
    return true;
}

bool CollectionEdit::ChangeRecipe(CollectionFolder& parent, int row, const Recipe& source)
{
    if (m_bHeld)
        return false;
    RecipeNode* recipe = parent.RecipeAt(row);
    if (!recipe)
        return false;
    if (m_pRecorder)
        m_pRecorder->RecipeChanged(parent, row, source);
    recipe->m_strName = source.m_strName;
    recipe->m_strIngredients = source.m_strIngredients;
    recipe->m_strMethod = source.m_strMethod;
    recipe->m_strNotes = source.m_strNotes;
    recipe->m_nRating = source.m_nRating;
    // Checked after all the texts are in place, since the answer depends on their new contents.
    CheckLinks(recipe);
    Observer(m_pObserver).RowChanged(parent, row);
    return true;
}

bool CollectionEdit::ChangeRecipeExtras(CollectionFolder& parent, int row, const RcpRecipeExtras* extras)
{
    if (m_bHeld)
        return false;
    RecipeNode* recipe = parent.RecipeAt(row);
    if (!recipe)
        return false;
    // Copied first: extras may be the recipe's own.
    const RcpRecipeExtras copy = extras ? *extras : RcpRecipeExtras();
    // Null extras have become a default object by now, so the recorder and the record get the same
    // value.
    if (m_pRecorder)
        m_pRecorder->RecipeExtrasChanged(parent, row, copy);
    recipe->SetExtras(&copy);
    Observer(m_pObserver).RowChanged(parent, row);
    return true;
}

bool CollectionEdit::ChangeBookExtras(CollectionFolder& parent, int row, const RcpBookExtras* extras)
{
    if (m_bHeld)
        return false;
    CollectionFolder* folder = parent.ChapterAt(row);
    if (!folder)
        return false;
    // Copied first for the same reason as in ChangeRecipeExtras: extras may be the book's own.
    const RcpBookExtras copy = extras ? *extras : RcpBookExtras();
    if (m_pRecorder)
        m_pRecorder->BookExtrasChanged(parent, row, copy);
    folder->m_pBook->SetExtras(&copy);
    Observer(m_pObserver).RowChanged(parent, row);
    return true;
}

bool CollectionEdit::MatchesRecords() const
{
    bool matches = true;
    // Compares one folder with its lists and does not go deeper; the walk below calls it for the
    // folders of each book.
    const auto check = [&](const CollectionFolder& folder, const RcpBookList& chapters, const RecipeList* recipes) {
        if (folder.ChapterCount() != chapters.m_nCount)
            matches = false;
        int i = 0;
        for (const RcpBookNode* c = chapters.m_pHead; c && matches; c = c->m_pNext, ++i) {
            const CollectionFolder* chapter = folder.ChapterAt(i);
            matches = chapter && chapter->m_pBook == c && chapter->m_pParent == &folder && chapter->m_nRow == i
                && m_folders.value(c) == chapter;
        }
        // Null stands for the root, which must hold no recipes.
        if (!recipes) {
            matches = matches && folder.m_recipes.empty();
            return;
        }
        matches = matches && int(folder.m_recipes.size()) == recipes->m_nCount;
        size_t j = 0;
        for (const RecipeNode* r = recipes->m_pHead; r && matches; r = r->m_pNext, ++j)
            matches = folder.m_recipes[j] == r;
    };
    check(m_root, m_books, nullptr);
    int folders = 0;
    for (const auto& book : m_root.m_chapters) {
        ForEachFolder(*book, [&](const CollectionFolder& f) {
            ++folders;
            if (matches)
                check(f, f.m_pBook->m_chapters, &f.m_pBook->m_recipes);
        });
    }
    // Entries left behind for folders that are gone show up only in these totals. For
    // m_recipeFolders the total is the only test made.
    return matches && folders == m_folders.size() && folders == m_recipeFolders.size();
}
