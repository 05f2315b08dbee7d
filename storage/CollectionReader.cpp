#include "storage/CollectionReader.h"

#include "storage/ArchiveException.h"
#include "storage/CollectionFile.h"
#include "storage/CollectionSink.h"
#include "storage/ExtensionReader.h"
#include "storage/ExtrasMerge.h"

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

CollectionReader::~CollectionReader() = default;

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

    // The extension is found from the end of the file, so that each record
    // gets its extras as it is read, however far from it they lie.
    const RcpByteSourcePtr& source = m_ar.Source();
    qint64 start = source ? ExtensionReader::FindStart(*source) : -1;
    if (start >= 0) {
        m_pExtension = std::make_unique<ExtensionReader>(source, start);
        m_ar.SetRecordsEnd(start);
        if (m_pExtension->Open())
            m_pMerge = std::make_unique<ExtrasMerge>(*m_pExtension, m_ar, m_losses, m_pKept);
    }

    m_sink.BeginCollection(count);
    for (qint32 i = 0; i < count; ++i) {
        m_ar.ChargeMemory(m_nBookCost);
        ReadBook();
    }

    if (m_pExtension && m_ar.Position() > start) {
        // The records run on past where the end said the extension starts:
        // that was a text ending like one. Whatever it gave is taken back.
        m_pMerge.reset();
        m_pExtension.reset();
        m_losses = CollectionExtension::Losses();
        m_losses.misplaced = true;
        m_sink.ExtrasWithdrawn();
        start = -1;
    }
    if (m_pMerge) {
        m_pMerge->Finish(m_nBooks, m_nRecipes, nullptr);
    } else if (m_pExtension) {
        m_losses.all = true; // damaged, or of a version this program does not read
    } else if (!m_pExtension && source && ExtensionReader::StartsAt(*source, m_ar.Position())) {
        // An extension without its end: what of it reads is for records
        // already handed on.
        start = m_ar.Position();
        m_pExtension = std::make_unique<ExtensionReader>(source, start);
        if (m_pExtension->Open()) {
            ExtrasMerge late(*m_pExtension, m_ar, m_losses, m_pKept);
            late.Finish(m_nBooks, m_nRecipes, &m_sink);
            m_losses.end = true;
        } else {
            m_losses.all = true;
        }
    }
    m_pMerge.reset();
    m_pExtension.reset();
    m_sink.EndCollection({source, start, m_nBooks, m_nRecipes});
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
        m_book.m_pExtras = m_pMerge ? m_pMerge->TakeBook(m_nBooks, m_nRecipes) : nullptr;
        ++m_nBooks;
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
            m_recipe.m_pExtras = m_pMerge ? m_pMerge->TakeRecipe(m_nRecipes, m_nBooks) : nullptr;
            ++m_nRecipes;
            m_sink.TakeRecipe(m_recipe);
            m_ar.Tick();
        }
        m_sink.EndBook();
    }
}
