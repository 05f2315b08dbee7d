// What merging a shopping list costs: every ingredient line of the recipes
// read, its item folded, the amounts added up and the list grouped and
// sorted. Recipes of ten to fourteen lines from a pool of Russian and English
// lines in many units, some items of their own per recipe so that the list
// grows with the recipes as a real one does.

#include "kitchen/ShoppingLayout.h"
#include "kitchen/ShoppingMerge.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const char* const kPool[] = {
    "Мука пшеничная — %1 стакана", "%1 г сахара", "Сахар — 0,%1 кг", "Яйца — %1 шт.", "%1 яйца",
    "Молоко (3,2 %) — %100 мл", "%1 ст. л. масла растительного", "Масло сливочное — %10 г", "Соль по вкусу",
    "щепотка соли", "Перец чёрный молотый по вкусу", "%1 луковицы", "Лук репчатый — %1 шт.",
    "%1 зубчика чеснока", "Морковь — %1 шт.", "Картофель — %1-%2 шт.", "Свёкла — %1 шт.",
    "Говядина — %100 г", "Фарш мясной — 0,%1 кг", "Сметана — %1-%2 ст. л.", "Творог 9% — %100 г",
    "Сыр твёрдый — %10 г", "Укроп — %1 пучок", "Петрушка — %1 пучка", "%1 ч. л. соды", "Рис — %1 стакан",
    "Лавровый лист — %1 шт.", "Томатная паста — %1 ст. л.", "Вода — %1 л", "2 cups flour", "%1 tbsp sugar",
    "%1 eggs", "salt to taste", "%1 tsp baking powder", "%1 cup milk", "Кефир — %1 стакан",
    "Капуста белокочанная — %100 г", "Огурцы — %1 шт.", "Помидоры — %1 шт.", "Лимон — ½ шт.",
};

std::vector<QString> Recipes(int count)
{
    std::vector<QString> recipes;
    const int pool = int(sizeof kPool / sizeof kPool[0]);
    for (int r = 0; r < count; ++r) {
        QStringList lines;
        const int n = 10 + r % 5;
        for (int i = 0; i < n; ++i)
            lines << QString::fromUtf8(kPool[(r * 7 + i * 3) % pool])
                         .replace(QLatin1String("%1"), QString::number(1 + (r + i) % 4))
                         .replace(QLatin1String("%2"), QString::number(2 + (r + i) % 4));
        // An item of this recipe's own, as a real list has many.
        lines << QStringLiteral("Приправа № %1 — 1 ч. л.").arg(r % 300);
        lines << QStringLiteral("Для соуса:");
        recipes.push_back(lines.join(QStringLiteral("\r\n")));
    }
    return recipes;
}

void MergeList(benchmark::State& state)
{
    const std::vector<QString> recipes = Recipes(int(state.range(0)));
    size_t items = 0;
    for (auto _ : state) {
        ShoppingMerge merge;
        for (size_t i = 0; i < recipes.size(); ++i)
            merge.AddRecipe(QStringLiteral("Книга/Рецепт"), recipes[i], 1 + double(i % 3) / 2);
        const auto groups = merge.Groups();
        items = 0;
        for (const auto& group : groups)
            items += group.items.size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["items"] = double(items);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MergeList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void ListAsText(benchmark::State& state)
{
    ShoppingMerge merge;
    for (const QString& recipe : Recipes(1000))
        merge.AddRecipe(QStringLiteral("Книга/Рецепт"), recipe);
    const auto groups = merge.Groups();
    for (auto _ : state)
        benchmark::DoNotOptimize(ShoppingLayout::Text(groups));
}
BENCHMARK(ListAsText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
