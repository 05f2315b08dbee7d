#include "storage/CollectionReader.h"

#include "storage/ArchiveException.h"
#include "storage/CollectionFile.h"
#include "storage/CollectionSink.h"

#include <cstring>
#include <vector>

namespace {

// Fewest bytes a record takes in a file: a book is an empty name and two
// counts, a recipe four empty names and a rating.
constexpr qint64 kMinBookBytes = 1 + 4 + 4;
constexpr qint64 kMinRecipeBytes = 4 * 1 + 2;

} // namespace

CollectionReader::CollectionReader(Archive& ar, CollectionSink& sink) : m_ar(ar), m_sink(sink)
{
}

void CollectionReader::ChargeRecords(qint64 bookCost, qint64 recipeCost)
{
    m_nBookCost = bookCost;
    m_nRecipeCost = recipeCost;
}

void CollectionReader::LimitEachRecord(qint64 bytes)
{
    m_nRecordLimit = bytes;
    m_bLimitEach = true;
}

qint32 CollectionReader::ReadCount(qint64 minBytes, qint64 memoryEach)
{
    const qint32 count = qint32(m_ar.ReadDWord());
    m_ar.CheckCount(count, minBytes);
    if (memoryEach > 0)
        m_ar.CheckMemoryFor(count, memoryEach);
    return count;
}

void CollectionReader::StartRecord(qint64 cost)
{
    if (m_bLimitEach)
        m_ar.SetMemoryLimit(m_nRecordLimit);
    if (cost > 0)
        m_ar.ChargeMemory(cost);
}

void CollectionReader::ReadCollection()
{
    char magic[4];
    m_ar.Read(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof magic) != 0)
        throw ArchiveException(ArchiveException::notACollection);
    m_ar.ReadByte(); // the version: every value is accepted
    const qint32 count = ReadCount(kMinBookBytes, m_nBookCost);
    m_sink.BeginCollection(count);
    for (qint32 i = 0; i < count; ++i) {
        m_ar.ChargeMemory(m_nBookCost);
        ReadBook();
    }
}

void CollectionReader::ReadBook()
{
    // How many chapters each open book still has to come, innermost last;
    // the depth of the innermost is the size less one.
    std::vector<qint32> chaptersLeft;
    // A book is charged by whoever holds it; its chapters here.
    const auto begin = [&](qint64 cost) {
        StartRecord(cost);
        m_book.m_strName = m_ar.ReadText();
        m_sink.BeginBook(m_book, int(chaptersLeft.size()));
        chaptersLeft.push_back(ReadCount(kMinBookBytes, m_nBookCost));
        m_sink.ChapterCount(chaptersLeft.back());
    };
    begin(0);
    while (!chaptersLeft.empty()) {
        m_ar.Tick();
        if (chaptersLeft.back() > 0) {
            --chaptersLeft.back();
            begin(m_nBookCost);
            continue;
        }
        chaptersLeft.pop_back();
        const qint32 recipes = ReadCount(kMinRecipeBytes, m_nRecipeCost);
        m_sink.RecipeCount(recipes);
        for (qint32 i = 0; i < recipes; ++i) {
            StartRecord(m_nRecipeCost);
            ReadRecipeRecord(m_ar, m_recipe);
            m_sink.AddRecipe(m_recipe);
            m_ar.Tick();
        }
        m_sink.EndBook();
    }
}
