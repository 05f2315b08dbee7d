// Timings of the collection file and the name sort on collections of a
// realistic shape: Cyrillic and Latin names, multi-line ingredients, a few
// sentences of method and notes, books of chapters of some fifty recipes.

#include "model/Archive.h"
#include "model/CollectionFile.h"
#include "model/RcpBook.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QLocale>
#include <QFileInfo>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

const char* const kDishes[] = {"Борщ", "Щи", "Окрошка", "Пельмени", "Блины", "Солянка", "Плов", "Винегрет",
                               "Сырники", "Кулебяка", "Pasta", "Risotto", "Goulash", "Quiche", "Paella", "Tarte"};
const char* const kWords[] = {"украинский", "с грибами", "домашний", "по-деревенски", "на скорую руку", "бабушкин",
                              "alla carbonara", "provençale", "aux pommes", "with herbs", "постный", "праздничный"};
const char* const kIngredients[] = {"Свёкла", "Картофель", "Морковь", "Лук репчатый", "Капуста", "Сметана",
                                    "Говядина", "Мука", "Яйца", "Масло сливочное", "Olive oil", "Parmesan",
                                    "Чеснок", "Соль, перец", "Лавровый лист", "Укроп"};
const char* const kSentences[] = {
    "Нарезать овощи соломкой и обжарить на сливочном масле до золотистого цвета.",
    "Залить бульоном, довести до кипения и варить на медленном огне 40 минут.",
    "Добавить специи, накрыть крышкой и дать настояться 15 минут.",
    "Bring the water to a boil, add salt and cook until al dente.",
    "Подавать горячим со сметаной и свежей зеленью.",
    "Тесто раскатать тонко, вырезать кружки стаканом.",
    "Stir constantly so that nothing sticks to the bottom of the pan.",
    "Выпекать в духовке при 180 °C около получаса.",
};

template <size_t N>
QString Pick(const char* const (&items)[N], std::mt19937& random)
{
    return QString::fromUtf8(items[random() % N]);
}

void FillRecipe(Recipe& recipe, std::mt19937& random)
{
    recipe.m_strName = Pick(kDishes, random) + ' ' + Pick(kWords, random);
    const int lines = 4 + int(random() % 7);
    for (int i = 0; i < lines; ++i)
        recipe.m_strIngredients += Pick(kIngredients, random) + " — " + QString::number(1 + random() % 500) + " г\r\n";
    const int sentences = 3 + int(random() % 5);
    for (int i = 0; i < sentences; ++i)
        recipe.m_strMethod += Pick(kSentences, random) + ' ';
    recipe.m_strNotes = Pick(kSentences, random);
    recipe.m_nRating = qint16(int(random() % 5) - 2);
}

// Books of ten chapters, each with fifty recipes.
void MakeCollection(RcpBookList& books, int recipes)
{
    std::mt19937 random(1251);
    int made = 0;
    for (int b = 0; made < recipes; ++b) {
        RcpBookNode* book = books.InsertNew(nullptr, false);
        book->m_strName = Pick(kWords, random) + ' ' + QString::number(b);
        for (int c = 0; c < 10 && made < recipes; ++c) {
            RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
            chapter->m_strName = Pick(kDishes, random) + ' ' + QString::number(c);
            for (int r = 0; r < 50 && made < recipes; ++r, ++made)
                FillRecipe(*chapter->m_recipes.InsertNew(nullptr, false), random);
        }
    }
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
    std::mt19937 random(1251);
    std::vector<RecipeNode*> order;
    for (int i = 0; i < state.range(0); ++i) {
        RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
        FillRecipe(*recipe, random);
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
