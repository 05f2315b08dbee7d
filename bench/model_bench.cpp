// Timings of the collection file and the name sort on collections of a
// realistic shape: Cyrillic and Latin names, multi-line ingredients, a few
// sentences of method and notes, books of chapters of some fifty recipes.

#include "bench/CollectionGenerator.h"
#include "storage/Archive.h"
#include "storage/CollectionFile.h"
#include "model/RcpBook.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QLocale>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

// Books of ten chapters, each with fifty recipes.
void MakeCollection(RcpBookList& books, int recipes)
{
    CollectionGenerator::Fill(books, recipes, 50);
}

QByteArray Save(const RcpBookList& books)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Archive ar(buffer, Archive::store);
    StoreCollection(ar, books);
    return buffer.data();
}

void Report(benchmark::State& state, qint64 bytes)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void BM_Write(benchmark::State& state)
{
    RcpBookList books;
    MakeCollection(books, int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = Save(books).size();
    Report(state, bytes);
}

void BM_Read(benchmark::State& state)
{
    RcpBookList books;
    MakeCollection(books, int(state.range(0)));
    const QByteArray bytes = Save(books);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        RcpBookList loaded;
        Archive ar(buffer, Archive::load);
        SerializeCollection(ar, loaded);
        benchmark::DoNotOptimize(loaded.m_pHead);
    }
    Report(state, bytes.size());
}

// Through the file system: the save includes the temporary file and its sync.
void BM_WriteFile(benchmark::State& state)
{
    RcpBookList books;
    MakeCollection(books, int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.tvl");
    for (auto _ : state)
        WriteCollectionFile(path, books);
    Report(state, QFileInfo(path).size());
}

void BM_ReadFile(benchmark::State& state)
{
    RcpBookList books;
    MakeCollection(books, int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.tvl");
    WriteCollectionFile(path, books);
    for (auto _ : state) {
        RcpBookList loaded;
        ReadCollectionFile(path, loaded);
        benchmark::DoNotOptimize(loaded.m_pHead);
    }
    Report(state, QFileInfo(path).size());
}

// One list of all the recipes, put back in its generated order before each run.
void BM_SortRecipes(benchmark::State& state)
{
    RcpBook book;
    std::vector<RecipeNode*> order;
    for (int i = 0; i < state.range(0); ++i) {
        RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
        CollectionGenerator::FillRecipe(*recipe, unsigned(i));
        order.push_back(recipe);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (RecipeNode* recipe : order)
            book.m_recipes.MoveIn(recipe, nullptr, false);
        state.ResumeTiming();
        book.m_recipes.SortByName();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole collection: books, every chapter and every chapter's recipes.
void BM_SortCollection(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RcpBookList books;
        MakeCollection(books, int(state.range(0)));
        state.ResumeTiming();
        books.SortByName();
        state.PauseTiming();
        books.DeleteAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

#define TARVEL_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Write) TARVEL_SIZES;
BENCHMARK(BM_Read) TARVEL_SIZES;
BENCHMARK(BM_WriteFile) TARVEL_SIZES;
BENCHMARK(BM_ReadFile) TARVEL_SIZES;
BENCHMARK(BM_SortRecipes) TARVEL_SIZES->Arg(1000000);
BENCHMARK(BM_SortCollection) TARVEL_SIZES->Arg(1000000);

int main(int argc, char** argv)
{
    // Names sort as a Russian user's would.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
