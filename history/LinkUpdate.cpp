/*
 * Compares which recipe each link finds before and after a rename or move, and rewrites the links
 * whose answer changed. Note has to run before the change and Follow after it. Follow turns the
 * noted links into one pair of texts for each recipe affected, and Set writes either side of those
 * pairs on later undos and redos without resolving links again.
 */
#include "history/LinkUpdate.h"

#include <QHash>

void LinkUpdate::Note(const CollectionEdit& edit, const CollectionFolder& parent, int row, const QString& newName)
{
    std::vector<RecipeLinks::Found> links;
    for (RecipeNode* holder : edit.LinkHolders())
        RecipeLinks::FindIn(*holder, links);
    m_links = RecipeLinks::Touching(std::move(links), parent, row, newName);
    QStringList targets;
    for (const RecipeLinks::Found& found : m_links)
        targets << found.link.target;
    // Runs parallel to m_links: entry i is the recipe link i finds before the change, or null when
    // it finds none.
    m_targets = targets.isEmpty() ? std::vector<RecipeNode*>() : RecipeLinks::Resolve(edit.Root(), targets);
}

int LinkUpdate::Follow(CollectionEdit& edit)
{
    if (m_links.empty())
        return 0;
    QStringList targets;
    for (const RecipeLinks::Found& found : m_links)
        targets << found.link.target;
    const std::vector<RecipeNode*> now = RecipeLinks::Resolve(edit.Root(), targets);

    // The new texts of each recipe whose links change, links rewritten from
    // the last, so the places of those before stay right.
    QHash<RecipeNode*, size_t> changedIndex;
    for (size_t i = m_links.size(); i-- > 0;) {
        RecipeNode* target = m_targets[i];
        // A link that found nothing before is left alone, even if it finds a recipe now.
        if (!target || now[i] == target)
            continue;
        const RecipeLinks::Found& found = m_links[i];
        CollectionFolder* folder = nullptr;
        edit.RowOf(target, &folder);
        const QString newTarget =
            folder ? RecipeLinks::TargetFor(edit.Root(), *folder, *target, found.link.target) : QString();
        if (newTarget.isEmpty())
            continue;
        auto it = changedIndex.find(found.holder);
        // A recipe with several changed links gets one entry: the first link met copies its texts,
        // and the others edit the same after copy.
        if (it == changedIndex.end()) {
            auto changed = std::make_unique<Changed>();
            changed->holder = found.holder;
            changed->before.CopyFrom(*found.holder);
            changed->after.CopyFrom(*found.holder);
            it = changedIndex.insert(found.holder, m_changed.size());
            m_changed.push_back(std::move(changed));
        }
        RcpText& field = m_changed[*it]->after.*RecipeLinks::Fields()[size_t(found.field)];
        QString text = field.ToString();
        text.replace(found.link.start, found.link.length, RecipeLinks::LinkText(newTarget));
        field = text;
        ++m_nLinks;
    }
    m_links.clear();
    m_targets.clear();
    // Until here only the copies were edited; this writes the after texts into the collection.
    Set(edit, false);
    return m_nLinks;
}

void LinkUpdate::Set(CollectionEdit& edit, bool before)
{
    for (const std::unique_ptr<Changed>& changed : m_changed) {
        CollectionFolder* parent = nullptr;
        const int row = edit.RowOf(changed->holder, &parent);
        if (parent)
            edit.ChangeRecipe(*parent, row, before ? changed->before : changed->after);
    }
}

QString LinkUpdate::StepText(const QString& text, int links)
{
    return links > 0 ? text + QStringLiteral(" (ссылок изменено: %1)").arg(links) : text;
}
