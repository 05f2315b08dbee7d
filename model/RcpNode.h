#pragma once

template <class T> class RcpList;

// A record as a member of an ordered list. The head's m_pPrev is the tail, the
// tail's m_pNext is null; m_pOwner is the list that holds the node, if any.
template <class T>
class RcpNode : public T
{
public:
    RcpNode() = default;
    RcpNode(const RcpNode&) = delete;
    RcpNode& operator=(const RcpNode&) = delete;
    ~RcpNode() override = default;

    RcpNode* m_pPrev = this;
    RcpNode* m_pNext = nullptr;
    RcpList<T>* m_pOwner = nullptr;
};
