#pragma once

#include "history/HistoryStep.h"

// A book, chapter or recipe taken out with everything below it (Delete or
// Cut). The step keeps the records; undone, it puts the same records back
// at the same place.
class DeleteStep : public HistoryStep
{
public:
    DeleteStep(CollectionEdit& edit, const Item& item, bool cut);

protected:
    bool Apply() override;
    bool Revert() override;

private:
    Item m_item;
    RcpBookNode* m_pParent = nullptr;
    int m_nIndex = -1;
    TakenRow m_row;
};
