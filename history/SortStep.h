#pragma once

#include "history/HistoryStep.h"

// A book or chapter sorted with everything below it; undone, every folder
// below it gets back the exact order it had.
class SortStep : public HistoryStep
{
public:
    SortStep(CollectionEdit& edit, RcpBookNode* book);

protected:
    bool Apply() override;
    bool Revert() override;

private:
    RcpBookNode* m_pBook;
    // Done: the order before the sort; undone: the sorted order.
    CollectionEdit::ContentsOrder m_order;
};
