#pragma once

#include "model/CollectionFolder.h"
#include "model/CollectionObserver.h"
#include "model/RcpBook.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_set>
#include <vector>

// Every change of a collection's books, chapters and recipes goes through
// here: the records and the arrays of CollectionFolder change together, and
// the observer (the item model) hears exactly which rows were inserted,
// removed, moved or changed. Rows are found in the arrays, never by walking
// a list, so an edit costs what it touches.
//
// A place is named by a folder and a row in it. Operations refuse (return
// false or null, changing nothing) a row that is not there, a recipe where a
// book or chapter is needed and the other way round, and a move of a branch
// into itself.
class CollectionRecorder;

class CollectionEdit
{
public:
    // Builds the arrays from the records; the books must outlive the edits.
    explicit CollectionEdit(RcpBookList& books);
    ~CollectionEdit();
    CollectionEdit(const CollectionEdit&) = delete;
    CollectionEdit& operator=(const CollectionEdit&) = delete;

    void SetObserver(CollectionObserver* pObserver) { m_pObserver = pObserver; }
    // Also told of every change, to keep it where it outlives the process.
    void SetRecorder(CollectionRecorder* pRecorder) { m_pRecorder = pRecorder; }
    CollectionRecorder* Recorder() const { return m_pRecorder; }

    CollectionFolder& Root() { return m_root; }
    const CollectionFolder& Root() const { return m_root; }
    // The folder of a book or chapter record of this collection, or null.
    CollectionFolder* FolderOf(const RcpBook* pBook) const { return m_folders.value(pBook, nullptr); }
    // The row of a recipe record in its folder (found by a search of that
    // folder's array), or -1 with a null folder when it is not here.
    int RowOf(const RecipeNode* pRecipe, CollectionFolder** ppParent) const;
    // True when row of parent is pRecipe or holds it somewhere below.
    static bool RowHolds(const CollectionFolder& parent, int row, const RecipeNode* pRecipe);

    // The records were replaced as a whole (read from a file): build again.
    void Reset();
    // The records were made equal to their file, read again, through the
    // operations below while no recorder heard of them: the recorder hears
    // of the records as replaced as a whole.
    void ReportReread();

    // New records: a book at the end of the books, a chapter after the
    // chapters of parent (so before its recipes), a copy of source at the end
    // of parent's recipes. Null when parent is the root (chapter, recipe).
    RcpBookNode* AddBook(const QString& name);
    RcpBookNode* AddChapter(CollectionFolder& parent, const QString& name);
    RecipeNode* AddRecipe(CollectionFolder& parent, const Recipe& source);
    // Puts a record that is in no list, with everything it holds, among the
    // chapters (the books, at the root) or the recipes of parent, at index
    // within those (-1: at the end). Takes it over; null when refused.
    RcpBookNode* InsertBranch(CollectionFolder& parent, int index, std::unique_ptr<RcpBookNode> branch);
    RecipeNode* InsertRecipe(CollectionFolder& parent, int index, std::unique_ptr<RecipeNode> recipe);
    // Takes a row out with everything below it and hands its record over.
    std::unique_ptr<RcpBookNode> TakeBranch(CollectionFolder& parent, int row);
    std::unique_ptr<RecipeNode> TakeRecipe(CollectionFolder& parent, int row);
    // Deletes a row with everything below it.
    bool Delete(CollectionFolder& parent, int row);
    // Moves a row with everything below it before row destination of to
    // (rows counted before the move). A book or chapter goes among the
    // chapters, a recipe among the recipes. The records are moved, never
    // copied. False when refused or when the row would stay where it is.
    bool MoveRow(CollectionFolder& from, int row, CollectionFolder& to, int destination);
    // Sorts a book or chapter (never the root) and everything below it by name.
    bool Sort(CollectionFolder& folder);
    // The order of everything below a book or chapter: for each folder in
    // it, its chapter and recipe records as they stand. RestoreOrder puts
    // the same records back in that order (the undoing of a sort).
    struct FolderOrder {
        RcpBookNode* book;
        std::vector<RcpBookNode*> chapters;
        std::vector<RecipeNode*> recipes;
    };
    using ContentsOrder = std::vector<FolderOrder>;
    ContentsOrder SaveOrder(const CollectionFolder& folder) const;
    bool RestoreOrder(CollectionFolder& folder, const ContentsOrder& order);
    bool Rename(CollectionFolder& parent, int row, const QString& name);
    // The four texts and the rating of a recipe row take source's; its
    // extras stay as they are.
    bool ChangeRecipe(CollectionFolder& parent, int row, const Recipe& source);
    // The pictures, tags, servings, source and times of a recipe row become
    // a copy of extras (none when null or empty).
    bool ChangeRecipeExtras(CollectionFolder& parent, int row, const RcpRecipeExtras* extras);
    // The picture and description of a book or chapter row, the same way.
    bool ChangeBookExtras(CollectionFolder& parent, int row, const RcpBookExtras* extras);

    // The recipes whose texts may hold a link [[...]] (RecipeLinks::
    // MayHoldLinks): what a rename or a move looks at to keep links finding
    // their recipes. Worked out by the first call (a look at every text; the
    // document makes it while a file is opened, off the window thread) and
    // from then on kept by every operation here, until Reset.
    using RecipeSet = std::unordered_set<RecipeNode*>;
    const RecipeSet& LinkHolders() const;

    // True when the arrays mirror the records exactly (for checks).
    bool MatchesRecords() const;

    // While held (the records are being written out on another thread) every
    // operation above refuses.
    void SetHeld(bool held) { m_bHeld = held; }
    bool IsHeld() const { return m_bHeld; }

private:
    RcpBookList& ChapterList(CollectionFolder& folder);
    std::unique_ptr<CollectionFolder> BuildFolder(RcpBookNode* pBook, CollectionFolder* pParent, int row);
    void ForgetFolders(const CollectionFolder& folder);
    // Reorders the arrays below folder after its records were sorted.
    void Rearrange(CollectionFolder& folder);
    static void Renumber(CollectionFolder& folder, int from);
    // Puts a recipe in or out of the link holders by its texts now.
    void CheckLinks(RecipeNode* pRecipe);

    RcpBookList& m_books;
    CollectionFolder m_root;
    QHash<const RcpBook*, CollectionFolder*> m_folders;
    QHash<const RecipeList*, CollectionFolder*> m_recipeFolders;
    CollectionObserver* m_pObserver = nullptr;
    CollectionRecorder* m_pRecorder = nullptr;
    bool m_bHeld = false;
    mutable RecipeSet m_linkHolders;
    mutable bool m_bLinkHoldersKnown = false;
};
