#pragma once

#include "model/CollectionEdit.h"

class Recipe;
class RcpBook;

// Told of every change CollectionEdit makes, in a form that can be made
// again on a copy of the records: places are folders and rows as they stand
// just before the change, contents are the records as they go in. Called
// only for a change that will happen, before it happens (the recovery
// journal keeps these).
class CollectionRecorder
{
public:
    virtual ~CollectionRecorder() = default;
    // branch goes in among the chapters of parent at index (never -1).
    virtual void BranchInserted(const CollectionFolder& parent, int index, const RcpBook& branch) = 0;
    // recipe goes in among the recipes of parent at index (never -1).
    virtual void RecipeInserted(const CollectionFolder& parent, int index, const Recipe& recipe) = 0;
    // Row of parent goes, with everything below it.
    virtual void RowRemoved(const CollectionFolder& parent, int row) = 0;
    virtual void RowMoved(const CollectionFolder& from, int row, const CollectionFolder& to, int destination) = 0;
    virtual void FolderSorted(const CollectionFolder& folder) = 0;
    // Everything below folder takes the order (of records now below it).
    virtual void FolderReordered(const CollectionFolder& folder, const CollectionEdit::ContentsOrder& order) = 0;
    virtual void RowRenamed(const CollectionFolder& parent, int row, const QString& name) = 0;
    // The four texts and the rating of a recipe row take those of values.
    virtual void RecipeChanged(const CollectionFolder& parent, int row, const Recipe& values) = 0;
    // The extras of a recipe row, or of a book or chapter row, become these.
    virtual void RecipeExtrasChanged(const CollectionFolder& parent, int row, const RcpRecipeExtras& extras) = 0;
    virtual void BookExtrasChanged(const CollectionFolder& parent, int row, const RcpBookExtras& extras) = 0;
    // The records were replaced as a whole.
    virtual void RecordsReset() = 0;
};
