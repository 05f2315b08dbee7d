/*
 * Creates the shared byte blocks and converts texts between code page 1251, UTF-16 and UTF-8. The
 * constructors and FromCodePage fill a new block, let InBlock take a reference for the text, then
 * drop their own, which leaves the text as sole holder. Copies and cuts made later share that
 * block.
 */
#include "model/RcpText.h"

#include "model/CodePage1251.h"

#include <cstdlib>
#include <new>

RcpText::Block* RcpText::Block::Create(qint64 capacity)
{
    // The header and the bytes are one allocation; Bytes() starts right behind the header.
    return Place(std::malloc(sizeof(Block) + size_t(capacity)), capacity);
}

RcpText::Block* RcpText::Block::Place(void* memory, qint64 capacity)
{
    if (!memory)
        throw std::bad_alloc();
    auto* block = new (memory) Block;
    block->m_nCapacity = capacity;
    return block;
}

void RcpText::Block::Destroy(Block* block)
{
    // The block was built by placement new in malloc memory, so delete would not match it.
    block->~Block();
    std::free(block);
}

RcpText RcpText::InBlock(Block* block, qint64 offset, qint64 size, bool wide)
{
    Q_ASSERT(offset >= 0 && offset + size <= block->Capacity() && size <= kMaxBytes);
    RcpText text;
    // An empty text takes no reference and no wide bit, so all empty texts compare equal.
    if (size == 0)
        return text;
    block->Ref();
    text.m_pBlock = block;
    text.m_nOffset = quint32(offset);
    text.m_nSize = quint32(size) | (wide ? kWideBit : 0);
    return text;
}

RcpText RcpText::FromCodePage(const char* data, qsizetype size)
{
    if (size <= 0)
        return RcpText();
    if (size > kMaxBytes)
        throw std::bad_alloc();
    Block* block = Block::Create(size);
    std::memcpy(block->Bytes(), data, size_t(size));
    RcpText text = InBlock(block, 0, size, false);
    // InBlock raised the count to 2; dropping Create's reference leaves 1, the text's own.
    block->Unref();
    return text;
}

RcpText::RcpText(const QString& text) : RcpText(QStringView(text))
{
}

RcpText::RcpText(QStringView text)
{
    const qsizetype units = text.size();
    if (units == 0)
        return;
    // The limit is tested for the wide form before the form is known: more than 1073741823 units
    // are refused even if one byte each would do.
    if (2 * qint64(units) > kMaxBytes)
        throw std::bad_alloc();
    // The 8-bit form when every character has a byte, else the wide form.
    Block* block = Block::Create(units);
    const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
    bool wide = false;
    // Any other count means a character has no byte in the code page. The block has room for one
    // byte a unit, so the wide form needs a new one.
    if (CodePage1251::EncodeInto(chars, units, block->Bytes()) != units) {
        block->Unref();
        block = Block::Create(2 * qint64(units));
        std::memcpy(block->Bytes(), chars, size_t(2 * units));
        wide = true;
    }
    *this = InBlock(block, 0, wide ? 2 * qint64(units) : units, wide);
    block->Unref();
}

void RcpText::Detach(std::initializer_list<RcpText*> texts)
{
    // Each text at an even place, as the wide form needs.
    qint64 total = 0;
    // Sizes are rounded up to even: 5 bytes take 6, and 6 stay 6.
    for (const RcpText* text : texts)
        total += (text->Bytes() + 1) & ~qint64(1);
    if (total == 0)
        return;
    Block* block = Block::Create(total);
    qint64 at = 0;
    for (RcpText* text : texts) {
        if (text->isEmpty())
            continue;
        // Copy first: replacing the text drops its share of the old block, which may free these
        // bytes.
        std::memcpy(block->Bytes() + at, text->Data(), size_t(text->Bytes()));
        *text = InBlock(block, at, text->Bytes(), text->IsWide());
        at += (text->Bytes() + 1) & ~qint64(1);
    }
    block->Unref();
}

QString RcpText::ToString() const
{
    if (isEmpty())
        return QString();
    if (IsWide())
        return QString(reinterpret_cast<const QChar*>(Wide()), size());
    return CodePage1251::Decode(Data(), Bytes());
}

RcpText RcpText::UpToZero() const
{
    if (isEmpty())
        return RcpText();
    const qsizetype n = size();
    qsizetype end = 0;
    if (IsWide()) {
        const char16_t* units = Wide();
        while (end < n && units[end] != 0)
            ++end;
    } else {
        const void* zero = std::memchr(Data(), 0, size_t(n));
        end = zero ? static_cast<const char*>(zero) - Data() : n;
    }
    if (end == n)
        return *this;
    if (end == 0)
        return RcpText();
    RcpText head(*this);
    head.m_nSize = IsWide() ? quint32(2 * end) | kWideBit : quint32(end);
    return head;
}

void RcpText::AppendUtf8(QByteArray& out) const
{
    if (isEmpty())
        return;
    if (IsWide()) {
        out += QStringView(Wide(), size()).toUtf8();
        return;
    }
    // Unsigned, so that bytes from 0x80 up do not turn negative in the comparison and lookup.
    const auto* in = reinterpret_cast<const unsigned char*>(Data());
    const qsizetype n = Bytes();
    const qsizetype start = out.size();
    // A 1251 byte is at most three UTF-8 bytes (the euro sign and others).
    out.resize(start + 3 * n);
    // Taken after the resize, which may move the buffer.
    char* to = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            *to++ = char(b);
            continue;
        }
        const char16_t ch = CodePage1251::ToUnicode(b);
        // Byte 0xC0 is U+0410 and becomes D0 90; the euro sign, U+20AC, takes the other branch and
        // becomes E2 82 AC.
        if (ch < 0x800) {
            *to++ = char(0xC0 | (ch >> 6));
            *to++ = char(0x80 | (ch & 0x3F));
        } else {
            *to++ = char(0xE0 | (ch >> 12));
            *to++ = char(0x80 | ((ch >> 6) & 0x3F));
            *to++ = char(0x80 | (ch & 0x3F));
        }
    }
    // Cuts the unused room: ten ASCII letters reserved 30 bytes and keep 10.
    out.resize(to - out.constData());
}
