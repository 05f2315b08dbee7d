#pragma once

#include "model/RcpList.h"
#include "model/RcpText.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct UCollator;

// Orders record names as the user's locale does, ignoring case.
class NameCollator
{
public:
    explicit NameCollator(const QLocale& locale = QLocale());
    ~NameCollator();
    NameCollator(NameCollator&&) noexcept;
    NameCollator& operator=(NameCollator&&) noexcept;

    const QLocale& GetLocale() const { return m_locale; }
    // A name counts only up to a zero character.
    int Compare(const QString& a, const QString& b) const;

    // The places of the names in sorted order; equal names keep their order.
    // Gives the order Compare gives, at a fraction of the cost for long lists.
    std::vector<uint32_t> SortedOrder(const std::vector<const RcpText*>& names) const;

    // A collator for the current default locale, kept between sorts (making
    // one is far slower than a comparison) and remade when the locale changes.
    static const NameCollator& ForCurrentLocale();

private:
    void AppendSortKey(QStringView folded, std::vector<uint8_t>& keys) const;

    struct CloseCollator {
        void operator()(UCollator* collator) const;
    };

    QLocale m_locale;
    QCollator m_collator;
    // The same collation as m_collator, used directly so that sort keys go
    // into one shared buffer; none for the C locale, which orders by code point.
    std::unique_ptr<UCollator, CloseCollator> m_icu;
    bool m_bCodePointOrder = false;
};

// Stable sort of a list by name: equal names keep their order. Calls
// beforeRelink(node) on each node in the new order, then relinks the nodes.
template <class T, class BeforeRelink>
void SortListByName(RcpList<T>& list, BeforeRelink beforeRelink)
{
    using Node = RcpNode<T>;
    if (!list.m_pHead)
        return;

    std::vector<Node*> nodes;
    nodes.reserve(size_t(list.m_nCount));
    std::vector<const RcpText*> names;
    names.reserve(size_t(list.m_nCount));
    for (Node* node = list.m_pHead; node; node = node->m_pNext) {
        nodes.push_back(node);
        names.push_back(&node->m_strName);
    }
    const std::vector<uint32_t> order = NameCollator::ForCurrentLocale().SortedOrder(names);

    // Every node is visited before the list is touched: a visit that throws
    // (out of memory) leaves the list whole, in its old order.
    for (uint32_t place : order)
        beforeRelink(*nodes[place]);

    list.m_pHead = nullptr;
    list.m_nCount = 0;
    for (uint32_t place : order) {
        Node* node = nodes[place];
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
