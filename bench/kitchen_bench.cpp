// How long the reader takes over ingredient lines, and what scaling one
// recipe costs the recipe pane: the shown text for six servings in metric
// units, and that text laid into the pane's document with its formats. Run
// with QT_QPA_PLATFORM=offscreen.

#include "kitchen/IngredientReader.h"
#include "kitchen/ScaledRecipe.h"
#include "model/Recipe.h"
#include "recipeview/RecipeDocument.h"
#include "recipeview/RecipeRendering.h"
#include "settings/CharFormat.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Benchmarks three portions of the pane's work on one fixed recipe: reading its ingredient lines,
// building the scaled text, and building that text and laying it into a document. The last repeats
// the work of the second, so the difference between the two is the cost of the document. Both
// scale with the same options, which keeps their times comparable.
const char* const kIngredients =
    "Для теста:\r\n"
    "Мука пшеничная — 2,5 стакана\r\n"
    "Молоко (3,2 %) — 500 мл\r\n"
    "Яйца — 3 шт.\r\n"
    "Сахар — 2 ст. л.\r\n"
    "Соль — ½ ч. л.\r\n"
    "Масло сливочное 82,5% — 50 г\r\n"
    "Дрожжи сухие — 1 пакетик (11 г)\r\n"
    "Для начинки:\r\n"
    "Творог 9% — 400 г\r\n"
    "полстакана изюма\r\n"
    "Сметана — 2-3 ст. л.\r\n"
    "Ванилин — на кончике ножа\r\n"
    "Сахарная пудра для посыпки\r\n";
const char* const kMethod =
    "1. Молоко подогреть до 37 °C, растворить в нём дрожжи и 1 ст. л. сахара. Оставить на 15 минут.\r\n"
    "2. Добавить яйца, соль, оставшийся сахар и 200 г муки, перемешать. Всыпать остальную муку и замесить "
    "тесто. Влить растопленное масло, вымешивать ещё 10 минут.\r\n"
    "3. Творог протереть, добавить изюм, 2 ст. л. сметаны и ванилин.\r\n"
    "4. Выпекать при 180 °C 25-30 минут. Посыпать сахарной пудрой.";

void FillRecipe(Recipe& recipe)
{
    recipe.m_strName = QStringLiteral("Ватрушки с творогом");
    recipe.m_strIngredients = QString::fromUtf8(kIngredients);
    recipe.m_strMethod = QString::fromUtf8(kMethod);
    recipe.m_strNotes = QStringLiteral("Выход: 4 порции\r\nКатегории: Выпечка");
}

ScaleOptions SixMetric()
{
    ScaleOptions options;
    // The recipe's notes give 4 servings, so six need 6 / 4 = 1.5; 400 g of an ingredient becomes
    // 600 g.
    options.factor = 1.5;
    options.metric = true;
    return options;
}

void ReadLines(benchmark::State& state)
{
    // Split before the loop, so that reading alone is timed. The text ends in a line break, and
    // without SkipEmptyParts an empty fifteenth line would join the 14 real ones.
    const QString text = QString::fromUtf8(kIngredients);
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (auto _ : state)
        for (const QString& line : lines)
            benchmark::DoNotOptimize(IngredientReader::Read(line));
    // Counts lines and not passes: 14 items for each iteration.
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(ReadLines);

void ShownText(benchmark::State& state)
{
    Recipe recipe;
    FillRecipe(recipe);
    for (auto _ : state)
        benchmark::DoNotOptimize(RecipeRendering::Build(recipe, SixMetric()));
}
BENCHMARK(ShownText)->Unit(benchmark::kMicrosecond);

// The pane's whole work for a changed servings field, but for painting.
void PaneDocument(benchmark::State& state)
{
    Recipe recipe;
    FillRecipe(recipe);
    CHARFORMAT name;
    CHARFORMAT body;
    // One document serves all passes, so from the second on the filling starts with the previous
    // text in place, as after a changed field.
    QTextDocument doc;
    for (auto _ : state) {
        const RecipeRendering rendering = RecipeRendering::Build(recipe, SixMetric());
        FillRecipeDocument(doc, rendering, {&name, &body, &body, &body});
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(PaneDocument)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Fonts and text documents need the application object, so it exists before a benchmark runs.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
