#include "model/NameCollator.h"

#include "model/CodePage1251.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <utility>
#include <cstring>
#include <optional>

// Case is folded before collating too: some locales' collators (the C locale's
// among them) give case-sensitive sort keys even when told to ignore case.
static QString UpToZero(const QString& name)
{
    const qsizetype zero = name.indexOf(QChar(0));
    return (zero < 0 ? name : name.left(zero)).toCaseFolded();
}

void NameCollator::CloseCollator::operator()(UCollator* collator) const
{
    ucol_close(collator);
}

NameCollator::NameCollator(const QLocale& locale) : m_locale(locale), m_collator(locale)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    if (locale.language() == QLocale::C) {
        m_bCodePointOrder = true;
        return;
    }
    // Set up as QCollator sets up its own collator for a case-insensitive
    // comparison, so both give the same order. A locale the library cannot
    // open leaves no collator: every key is empty and the order stays as it was.
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().replace('-', '_').toLatin1();
    UCollator* collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status))
        return;
    m_icu.reset(collator);
    const std::pair<UColAttribute, UColAttributeValue> settings[] = {
        {UCOL_NORMALIZATION_MODE, UCOL_ON},
        {UCOL_STRENGTH, UCOL_SECONDARY},
        {UCOL_NUMERIC_COLLATION, UCOL_OFF},
        {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
    };
    for (const auto& [attribute, value] : settings) {
        status = U_ZERO_ERROR;
        ucol_setAttribute(collator, attribute, value, &status);
    }
}

NameCollator::~NameCollator() = default;
NameCollator::NameCollator(NameCollator&&) noexcept = default;
NameCollator& NameCollator::operator=(NameCollator&&) noexcept = default;

int NameCollator::Compare(const QString& a, const QString& b) const
{
    return m_collator.compare(UpToZero(a), UpToZero(b));
}

namespace {

// What each character of the first blocks (Latin, punctuation, Cyrillic)
// folds to, taken from QString itself; zero where it folds to something other
// than one character of those blocks. Names made only of these fold a
// character at a time, without a new string for each name.
const int kQuickFoldEnd = 0x0530;

const std::vector<char16_t>& QuickFold()
{
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> folds(kQuickFoldEnd, 0);
        for (int c = 1; c < kQuickFoldEnd; ++c) {
            const QString folded = QString(QChar(c)).toCaseFolded();
            if (folded.size() == 1 && folded[0].unicode() > 0 && folded[0].unicode() < kQuickFoldEnd)
                folds[size_t(c)] = folded[0].unicode();
        }
        return folds;
    }();
    return table;
}

// Appends the name, up to a zero character, case-folded; a name with a
// character the quick table does not fold goes in whole as it is.
template <class CharAt>
void AppendFolded(qsizetype size, CharAt charAt, const RcpText& name, std::vector<char16_t>& text)
{
    const std::vector<char16_t>& quick = QuickFold();
    const size_t start = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = charAt(i);
        if (c == 0)
            return;
        const char16_t folded = c < kQuickFoldEnd ? quick[c] : 0;
        if (!folded) {
            text.resize(start);
            const QString whole = name.UpToZero().ToString().toCaseFolded();
            text.insert(text.end(), whole.utf16(), whole.utf16() + whole.size());
            return;
        }
        text.push_back(folded);
    }
}

void AppendFolded(const RcpText& name, std::vector<char16_t>& text)
{
    if (name.IsWide()) {
        const char16_t* units = name.Wide();
        AppendFolded(name.size(), [units](qsizetype i) { return units[i]; }, name, text);
    } else {
        const auto* bytes = reinterpret_cast<const unsigned char*>(name.Data());
        AppendFolded(name.size(), [bytes](qsizetype i) { return CodePage1251::ToUnicode(bytes[i]); }, name, text);
    }
}

// Names that fold to the same text, found by hashing into a table of
// twice their number, so each distinct name gets one key.
class FoldedNames
{
public:
    explicit FoldedNames(size_t count)
    {
        size_t slotCount = 16;
        while (slotCount < count * 2)
            slotCount *= 2;
        m_slots.assign(slotCount, 0);
    }

    // The number of the text from start to the end of the buffer, which is
    // cut back to start when the same text came before.
    uint32_t Add(std::vector<char16_t>& text, size_t start)
    {
        const QStringView added(text.data() + start, qsizetype(text.size() - start));
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = qHash(added) & mask;; slot = (slot + 1) & mask) {
            const uint32_t entry = m_slots[slot];
            if (entry == 0) {
                m_spans.push_back({start, text.size() - start});
                m_slots[slot] = uint32_t(m_spans.size());
                return uint32_t(m_spans.size() - 1);
            }
            const Span& span = m_spans[entry - 1];
            if (QStringView(text.data() + span.start, qsizetype(span.length)) == added) {
                text.resize(start);
                return entry - 1;
            }
        }
    }

    struct Span {
        size_t start;
        size_t length;
    };
    const std::vector<Span>& Spans() const { return m_spans; }

private:
    std::vector<uint32_t> m_slots;
    std::vector<Span> m_spans;
};

} // namespace

void NameCollator::AppendSortKey(QStringView folded, std::vector<uint8_t>& keys) const
{
    if (m_bCodePointOrder) {
        // UTF-8 bytes order as the code points do.
        const QByteArray utf8 = folded.toUtf8();
        keys.insert(keys.end(), utf8.begin(), utf8.end());
        return;
    }
    if (!m_icu)
        return;
    const size_t start = keys.size();
    const auto text = reinterpret_cast<const UChar*>(folded.utf16());
    const int32_t length = int32_t(folded.size());
    // Most keys fit in this; a longer one is made again in a room of its size.
    int32_t room = 16 + length * 3;
    keys.resize(start + size_t(room));
    const int32_t size = ucol_getSortKey(m_icu.get(), text, length, keys.data() + start, room);
    if (size > room) {
        keys.resize(start + size_t(size));
        ucol_getSortKey(m_icu.get(), text, length, keys.data() + start, size);
    }
    keys.resize(start + size_t(size));
}

std::vector<uint32_t> NameCollator::SortedOrder(const std::vector<const RcpText*>& names) const
{
    // Each distinct folded name is collated once.
    std::vector<char16_t> text;
    std::vector<uint32_t> distinctOf(names.size());
    FoldedNames distinct(names.size());
    {
        size_t total = 0;
        for (const RcpText* name : names)
            total += size_t(name->size());
        text.reserve(total);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // The names lie scattered in memory: ask early for those coming next.
        if (i + 32 < names.size())
            __builtin_prefetch(names[i + 32]);
        if (i + 16 < names.size())
            __builtin_prefetch(names[i + 16]->Data());
        const size_t start = text.size();
        AppendFolded(*names[i], text);
        distinctOf[i] = distinct.Add(text, start);
    }

    // All keys go into one buffer; each entry carries the first bytes of its
    // key as a number, which settles most comparisons without reading the key.
    struct Entry {
        uint64_t head;
        size_t offset;
        uint32_t length;
        uint32_t name;
    };
    const std::vector<FoldedNames::Span>& spans = distinct.Spans();
    std::vector<uint8_t> keys;
    keys.reserve(spans.size() * 32);
    std::vector<Entry> entries;
    entries.reserve(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        const size_t offset = keys.size();
        AppendSortKey(QStringView(text.data() + spans[i].start, qsizetype(spans[i].length)), keys);
        const size_t length = keys.size() - offset;
        uint64_t head = 0;
        for (size_t b = 0; b < 8; ++b)
            head = (head << 8) | (b < length ? keys[offset + b] : 0);
        entries.push_back({head, offset, uint32_t(length), uint32_t(i)});
    }

    // Keys compare byte by byte, a key that is the start of another first.
    const uint8_t* const data = keys.data();
    const auto compare = [data](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        const uint32_t common = std::min(a.length, b.length);
        if (common > 8) {
            const int bytes = std::memcmp(data + a.offset + 8, data + b.offset + 8, common - 8);
            if (bytes != 0)
                return bytes;
        }
        return a.length == b.length ? 0 : a.length < b.length ? -1 : 1;
    };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return compare(a, b) < 0; });

    // Distinct texts can still collate equal; such share a rank, and names go
    // out by rank in their old order, so equal names keep their order.
    std::vector<uint32_t> rankOf(entries.size());
    std::vector<uint32_t> firstOfRank;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || compare(entries[i - 1], entries[i]) != 0)
            firstOfRank.push_back(0);
        rankOf[entries[i].name] = uint32_t(firstOfRank.size() - 1);
    }
    for (uint32_t name : distinctOf)
        ++firstOfRank[rankOf[name]];
    uint32_t placed = 0;
    for (uint32_t& first : firstOfRank)
        first = std::exchange(placed, placed + first);
    std::vector<uint32_t> order(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        order[firstOfRank[rankOf[distinctOf[i]]]++] = uint32_t(i);
    return order;
}

const NameCollator& NameCollator::ForCurrentLocale()
{
    thread_local std::optional<NameCollator> cached;
    const QLocale current;
    if (!cached || cached->GetLocale() != current)
        cached.emplace(current);
    return *cached;
}
