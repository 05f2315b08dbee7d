#pragma once

struct CollectionFolder;

// Told of every change CollectionEdit makes, before and after, in rows of
// folders (see CollectionFolder). Between a Begin and its End the records
// and the arrays may be half changed; read nothing then.
class CollectionObserver
{
public:
    virtual ~CollectionObserver() = default;

    // Rows first..last of parent are about to appear, with all below them.
    virtual void BeginInsertRows(const CollectionFolder& parent, int first, int last) = 0;
    virtual void EndInsertRows() = 0;
    // Rows first..last of parent are about to go, with all below them; the
    // records are deleted (or handed to the caller) before EndRemoveRows.
    virtual void BeginRemoveRows(const CollectionFolder& parent, int first, int last) = 0;
    virtual void EndRemoveRows() = 0;
    // Row of from goes before row destination of to (a row counted before
    // the move; the number of rows for the end), with all below it.
    virtual void BeginMoveRow(const CollectionFolder& from, int row, const CollectionFolder& to,
                              int destination) = 0;
    virtual void EndMoveRow() = 0;
    // The name, texts, rating or extras of a row changed.
    virtual void RowChanged(const CollectionFolder& parent, int row) = 0;
    // Everything below folder is about to be put in a new order (sort): the
    // same records under the same folders, at new rows.
    virtual void BeginRearrange(const CollectionFolder& folder) = 0;
    virtual void EndRearrange(const CollectionFolder& folder) = 0;
    // The records were replaced as a whole.
    virtual void BeginReset() = 0;
    virtual void EndReset() = 0;
};
