#pragma once

#include "history/HistoryStep.h"
#include "history/LinkUpdate.h"

// A new name for a book, chapter or recipe (a label edit); undone, the old
// name comes back. Links that found a recipe by the old name or place are
// rewritten to find it still, in the same step.
class RenameStep : public HistoryStep
{
public:
    // namesNewItem: the name typed into the label that adding the item
    // opened, which becomes part of the step that added it.
    RenameStep(CollectionEdit& edit, const Item& item, const QString& name, bool namesNewItem = false);

    int id() const override { return m_bNamesNewItem ? kNamingId : -1; }
    const Item& Renamed() const { return m_item; }
    const QString& NewName() const { return m_strNew; }
    int LinksChanged() const { return m_links.Count(); }

protected:
    bool ChangesNothing() const override { return m_strNew == m_strOld; }
    bool Apply() override;
    bool Revert() override;

private:
    bool SetName(const QString& name);

    Item m_item;
    QString m_strOld;
    QString m_strNew;
    bool m_bNamesNewItem;
    LinkUpdate m_links;
    bool m_bLinksFollowed = false;
};
