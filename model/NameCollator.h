#pragma once

#include "model/RcpList.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <vector>

// Orders record names as the user's locale does, ignoring case.
class NameCollator
{
public:
    explicit NameCollator(const QLocale& locale = QLocale());

    const QLocale& GetLocale() const { return m_locale; }
    // Keys compare as the names do; a name counts only up to a zero character.
    QCollatorSortKey SortKey(const QString& name) const;
    int Compare(const QString& a, const QString& b) const;

    // A collator for the current default locale, kept between sorts (making
    // one is far slower than a comparison) and remade when the locale changes.
    static const NameCollator& ForCurrentLocale();

private:
    QLocale m_locale;
    QCollator m_collator;
};

// Stable sort of a list by name: equal names keep their order. Calls
// beforeRelink(node) on each node in the new order, then relinks the nodes.
template <class T, class BeforeRelink>
void SortListByName(RcpList<T>& list, BeforeRelink beforeRelink)
{
    using Node = RcpNode<T>;
    if (!list.m_pHead)
        return;

    struct Entry {
        QCollatorSortKey key;
        Node* node;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(list.m_nCount));
    {
        const NameCollator& collator = NameCollator::ForCurrentLocale();
        for (Node* node = list.m_pHead; node; node = node->m_pNext)
            entries.push_back({collator.SortKey(node->m_strName), node});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });

    // Every node is visited before the list is touched: a visit that throws
    // (out of memory) leaves the list whole, in its old order.
    for (Entry& entry : entries)
        beforeRelink(*entry.node);

    list.m_pHead = nullptr;
    list.m_nCount = 0;
    for (Entry& entry : entries) {
        Node* node = entry.node;
        node->m_pNext = nullptr;
        if (!list.m_pHead) {
            list.m_pHead = node;
            node->m_pPrev = node;
        } else {
            Node* tail = list.m_pHead->m_pPrev;
            tail->m_pNext = node;
            node->m_pPrev = tail;
            list.m_pHead->m_pPrev = node;
        }
        ++list.m_nCount;
    }
}
