#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <atomic>
#include <initializer_list>
#include <cstring>
#include <utility>

// A text of a record (a name, the ingredients, the method, the notes) kept as
// the collection file stores it: code page 1251 bytes, or the wide form
// (UTF-16) for a text the code page cannot hold. A text is in the 8-bit form
// whenever it can be, so two texts are equal exactly when their bytes are.
//
// The bytes live in shared blocks: the reader fills one large block with the
// texts of a whole collection, a text made from a QString gets a block of its
// own, and a copy shares its source's bytes. Texts are never changed in
// place, only replaced, so sharing needs no locks; blocks are counted
// atomically, since records are read on a worker thread and used on another.
//
// A text becomes a QString only where a person sees or edits it, or where a
// format wants another encoding; the conversions live in RcpText.cpp.
class RcpText
{
public:
    // Bytes a text may take: its size is kept in 31 bits.
    static constexpr qint64 kMaxBytes = 0x7FFFFFFF;

    // A block of bytes shared by the texts in it.
    class Block
    {
    public:
        // A block with room for capacity bytes and one reference (the
        // caller's); throws std::bad_alloc.
        static Block* Create(qint64 capacity);
        // The same in memory the caller took with malloc or aligned_alloc
        // for sizeof(Block) + capacity bytes (a reader asks for huge pages);
        // the block frees it. Throws std::bad_alloc for null memory.
        static Block* Place(void* memory, qint64 capacity);
        void Ref() { m_refs.fetch_add(1, std::memory_order_relaxed); }
        void Unref()
        {
            if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
                Destroy(this);
        }
        // No text holds a share of it: its bytes may be filled again.
        bool IsOnlyReference() const { return m_refs.load(std::memory_order_acquire) == 1; }
        char* Bytes() { return reinterpret_cast<char*>(this + 1); }
        qint64 Capacity() const { return m_nCapacity; }

    private:
        Block() = default;
        static void Destroy(Block* block);

        std::atomic<qint32> m_refs{1};
        qint64 m_nCapacity = 0;
    };

    RcpText() noexcept = default;
    // Implicit, as records are filled from what people type and formats read.
    RcpText(const QString& text);
    RcpText(QStringView text);
    RcpText(const RcpText& other) noexcept : m_pBlock(other.m_pBlock), m_nOffset(other.m_nOffset), m_nSize(other.m_nSize)
    {
        if (m_pBlock)
            m_pBlock->Ref();
    }
    RcpText(RcpText&& other) noexcept : m_pBlock(other.m_pBlock), m_nOffset(other.m_nOffset), m_nSize(other.m_nSize)
    {
        other.m_pBlock = nullptr;
        other.m_nOffset = 0;
        other.m_nSize = 0;
    }
    RcpText& operator=(const RcpText& other) noexcept
    {
        RcpText copy(other);
        Swap(copy);
        return *this;
    }
    RcpText& operator=(RcpText&& other) noexcept
    {
        RcpText taken(std::move(other));
        Swap(taken);
        return *this;
    }
    RcpText& operator=(const QString& text) { return *this = RcpText(text); }
    ~RcpText()
    {
        if (m_pBlock)
            m_pBlock->Unref();
    }

    // The size bytes at offset in block, already in this form (wide: UTF-16
    // in the machine's order, size even); the text takes a reference.
    static RcpText InBlock(Block* block, qint64 offset, qint64 size, bool wide);
    // From bytes in code page 1251.
    static RcpText FromCodePage(const char* data, qsizetype size);

    void Swap(RcpText& other) noexcept
    {
        std::swap(m_pBlock, other.m_pBlock);
        std::swap(m_nOffset, other.m_nOffset);
        std::swap(m_nSize, other.m_nSize);
    }

    bool isEmpty() const { return Bytes() == 0; }
    // Characters (UTF-16 units).
    qsizetype size() const { return IsWide() ? Bytes() / 2 : Bytes(); }
    bool IsWide() const { return m_nSize & kWideBit; }
    // The stored bytes: code page 1251, or UTF-16 in the machine's order.
    const char* Data() const { return m_pBlock ? m_pBlock->Bytes() + m_nOffset : nullptr; }
    qsizetype Bytes() const { return qsizetype(m_nSize & ~kWideBit); }
    const char16_t* Wide() const { return reinterpret_cast<const char16_t*>(Data()); }

    // Moves the texts into one block of their own, so that they hold no
    // share of a larger one.
    static void Detach(std::initializer_list<RcpText*> texts);

    QString ToString() const;
    operator QString() const { return ToString(); }
    // The text up to its first zero character, as the layouts and names use it.
    RcpText UpToZero() const;
    // Appends the text as UTF-8.
    void AppendUtf8(QByteArray& out) const;

    friend bool operator==(const RcpText& a, const RcpText& b)
    {
        return a.m_nSize == b.m_nSize
            && (a.Bytes() == 0 || a.Data() == b.Data() || std::memcmp(a.Data(), b.Data(), size_t(a.Bytes())) == 0);
    }
    friend bool operator!=(const RcpText& a, const RcpText& b) { return !(a == b); }
    friend bool operator==(const RcpText& a, const QString& b) { return a == RcpText(b); }
    friend bool operator==(const QString& a, const RcpText& b) { return RcpText(a) == b; }
    friend bool operator!=(const RcpText& a, const QString& b) { return !(a == b); }
    friend bool operator!=(const QString& a, const RcpText& b) { return !(a == b); }

private:
    static constexpr quint32 kWideBit = 0x80000000u;

    Block* m_pBlock = nullptr;
    quint32 m_nOffset = 0;
    quint32 m_nSize = 0; // bytes, with kWideBit for the wide form
};
