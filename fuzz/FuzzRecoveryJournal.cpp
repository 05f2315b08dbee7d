// Any bytes read as a recovery journal over a small saved collection give a
// state made of whole groups only: the journal cut to the whole groups the
// read reports reads back without damage to the same collection. Each input
// is read as it is and with the checksums of its records made right, so
// that changed records get past the checksum to the decoding and replay.

#include "model/RcpBook.h"
#include "recovery/JournalFormat.h"
#include "recovery/JournalReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Base(RcpBookList& books)
{
    for (int b = 0; b < 2; ++b) {
        RcpBookNode* book = books.InsertNew(nullptr, false);
        book->m_strName = QStringLiteral("B%1").arg(b);
        RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
        chapter->m_strName = QStringLiteral("C%1").arg(b);
        for (int r = 0; r < 3; ++r) {
            book->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("R%1").arg(r);
            chapter->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("S%1").arg(2 - r);
        }
    }
}

QString Dump(const RcpBook& book, int depth)
{
    QString out = QString(depth, QLatin1Char(' ')) + book.m_strName + QLatin1Char('\n');
    int count = 0;
    for (const RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext, ++count)
        out += r->m_strName + QLatin1Char('|') + r->m_strMethod + QString::number(r->m_nRating) + QLatin1Char('\n');
    if (count != book.m_recipes.m_nCount)
        std::abort();
    for (const RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext)
        out += Dump(*c, depth + 1);
    return out;
}

QString Dump(const RcpBookList& books)
{
    QString out;
    for (const RcpBookNode* b = books.m_pHead; b; b = b->m_pNext)
        out += Dump(*b, 0);
    return out;
}

QByteArray WithRightChecksums(QByteArray bytes)
{
    qsizetype at = JournalFormat::kMagicSize;
    while (at + JournalFormat::kFrameSize <= bytes.size()) {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
        const quint32 length = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        if (qint64(length) > bytes.size() - at - JournalFormat::kFrameSize)
            break;
        const quint32 crc = JournalFormat::Crc32(bytes.constData() + at + JournalFormat::kFrameSize, length);
        for (int i = 0; i < 4; ++i)
            bytes[at + 4 + i] = char(crc >> (8 * i));
        at += JournalFormat::kFrameSize + length;
    }
    return bytes;
}

void Check(const QByteArray& input)
{
    RcpBookList books;
    const JournalReader::Result result = JournalReader::Replay(input, books, Base);
    if (result.wholeLength > input.size() || (result.groups > 0 && !result.headerRead)
        || (result.damage.isEmpty() != (result.headerRead && result.wholeLength == input.size())))
        std::abort();
    if (JournalReader::Scan(input).groups < result.groups)
        std::abort();
    if (!result.headerRead)
        return;
    RcpBookList again;
    const JournalReader::Result whole = JournalReader::Replay(input.left(result.wholeLength), again, Base);
    if (!whole.damage.isEmpty() || whole.groups != result.groups || Dump(again) != Dump(books))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    Check(input);
    Check(WithRightChecksums(input));
    return 0;
}
