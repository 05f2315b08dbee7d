#pragma once

#include "history/HistoryStep.h"

#include <vector>

// Books read from recipe files or web pages, put at the end of the
// collection as one change: undone, they all go out again and stay with the
// step.
class ImportStep : public HistoryStep
{
public:
    ImportStep(CollectionEdit& edit, std::vector<std::unique_ptr<RcpBookNode>> books);

protected:
    bool Apply() override;
    bool Revert() override;

private:
    // Takes out the books put in before index end, the last first.
    void TakeBack(std::size_t first);

    std::vector<TakenRow> m_rows;
    std::vector<Item> m_items;
};
