#pragma once

#include "model/RcpNode.h"

#include <QtGlobal>

// Ordered owning list of records. Every node in the list is owned by it;
// deleting a node deletes its record (and for a book, its whole subtree).
// Callers unlink a node before deleting it themselves.
template <class T>
class RcpList
{
public:
    using Node = RcpNode<T>;

    RcpList() = default;
    RcpList(const RcpList&) = delete;
    RcpList& operator=(const RcpList&) = delete;
    ~RcpList() { DeleteAll(); }

    Node* m_pHead = nullptr;
    qint32 m_nCount = 0;

    Node* GetTail() const { return m_pHead ? m_pHead->m_pPrev : nullptr; }

    // Creates a node holding a new record next to pos (or at the head/tail when
    // pos is null). Returns null, creating nothing, when pos is in another list.
    Node* InsertNew(Node* pos, bool before)
    {
        if (pos && pos->m_pOwner != this)
            return nullptr;
        if (!pos && m_pHead)
            pos = before ? m_pHead : GetTail();
        Node* node = new Node;
        node->m_pOwner = this;
        if (!pos) {
            m_pHead = node;
            ++m_nCount;
        } else if (before) {
            LinkBefore(pos, node);
        } else {
            LinkAfter(pos, node);
        }
        return node;
    }

    // Takes node out of whatever list holds it and links it next to pos here.
    bool MoveIn(Node* node, Node* pos, bool before)
    {
        if (!node)
            return false;
        if (pos && pos->m_pOwner != this)
            return false;
        if (!pos && m_pHead)
            pos = before ? m_pHead : GetTail();
        // Moving a node next to itself (such as the tail to the end of its own
        // list) leaves it where it is.
        if (pos == node)
            return true;
        if (node->m_pOwner)
            node->m_pOwner->Unlink(node);
        node->m_pOwner = this;
        node->m_pPrev = nullptr;
        node->m_pNext = nullptr;
        if (!pos) {
            node->m_pPrev = node;
            m_pHead = node;
            ++m_nCount;
        } else if (before) {
            LinkBefore(pos, node);
        } else {
            LinkAfter(pos, node);
        }
        return true;
    }

    void LinkBefore(Node* pos, Node* node)
    {
        RcpList* list = pos->m_pOwner;
        node->m_pNext = pos;
        node->m_pPrev = pos->m_pPrev;
        if (node->m_pPrev->m_pNext)
            node->m_pPrev->m_pNext = node;
        else
            list->m_pHead = node;
        pos->m_pPrev = node;
        node->m_pOwner = list;
        ++list->m_nCount;
    }

    void LinkAfter(Node* pos, Node* node)
    {
        RcpList* list = pos->m_pOwner;
        node->m_pPrev = pos;
        node->m_pNext = pos->m_pNext;
        if (pos->m_pNext)
            pos->m_pNext->m_pPrev = node;
        else
            list->m_pHead->m_pPrev = node;
        pos->m_pNext = node;
        node->m_pOwner = list;
        ++list->m_nCount;
    }

    void Unlink(Node* node)
    {
        if (node->m_pNext)
            node->m_pNext->m_pPrev = node->m_pPrev;
        else
            m_pHead->m_pPrev = node->m_pPrev;
        if (node->m_pPrev->m_pNext)
            node->m_pPrev->m_pNext = node->m_pNext;
        else
            m_pHead = node->m_pNext;
        --m_nCount;
        node->m_pOwner = nullptr;
        node->m_pPrev = node;
        node->m_pNext = nullptr;
    }

    void DeleteAll()
    {
        while (m_pHead) {
            Node* next = m_pHead->m_pNext;
            if (next)
                next->m_pPrev = m_pHead->m_pPrev;
            delete m_pHead;
            m_pHead = next;
        }
        m_nCount = 0;
    }

    // Stable sort by name, case-insensitive in the user's collation; equal
    // names keep their order. Specialised for each record type in the model.
    void SortByName();
};
