#pragma once

#include "history/HistoryStep.h"

// A new name for a book, chapter or recipe (a label edit); undone, the old
// name comes back.
class RenameStep : public HistoryStep
{
public:
    RenameStep(CollectionEdit& edit, const Item& item, const QString& name);

protected:
    bool Apply() override;
    bool Revert() override;

private:
    bool SetName(const QString& name);

    Item m_item;
    QString m_strOld;
    QString m_strNew;
};
