/*
 * Builds pseudo-random recipe collections in which the same arguments give the same recipes. Fill
 * creates books and chapters until the requested count is reached, and FillRecipe fills one recipe
 * from a seed. Both hand the text to FillFrom, which joins entries that Pick draws from the
 * constant tables. One generator is passed by reference through all of these calls, so adding,
 * removing or reordering a draw changes everything generated after it.
 */
#include "bench/CollectionGenerator.h"

#include <random>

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

// N is deduced from the array, so a table can grow or shrink without any change here. Each call
// uses up one draw.
template <size_t N>
QString Pick(const char* const (&items)[N], std::mt19937& random)
{
    return QString::fromUtf8(items[random() % N]);
}

void FillFrom(Recipe& recipe, std::mt19937& random)
{
    recipe.m_strName = Pick(kDishes, random) + ' ' + Pick(kWords, random);
    // Gives 4 to 10 ingredient lines; the sentence count below runs from 3 to 7 in the same way.
    const int lines = 4 + int(random() % 7);
    QString ingredients;
    for (int i = 0; i < lines; ++i)
        ingredients += Pick(kIngredients, random) + " — " + QString::number(1 + random() % 500) + " г\r\n";
    recipe.m_strIngredients = ingredients;
    const int sentences = 3 + int(random() % 5);
    QString method;
    for (int i = 0; i < sentences; ++i)
        method += Pick(kSentences, random) + ' ';
    recipe.m_strMethod = method;
    recipe.m_strNotes = Pick(kSentences, random);
    // The cast to int comes before the subtraction because the draw is unsigned: a remainder of 0
    // must become -2, not wrap round. Ratings run from -2 to 2.
    recipe.m_nRating = qint16(int(random() % 5) - 2);
}

} // namespace

void CollectionGenerator::FillRecipe(Recipe& recipe, unsigned seed)
{
    std::mt19937 random(seed);
    FillFrom(recipe, random);
}

void CollectionGenerator::Fill(RcpBookList& books, int recipes, int recipesPerChapter)
{
    std::mt19937 random(1251);
    int made = 0;
    // The count is tested at every level, so the last book and chapter may be partly filled: 2,500
    // recipes at 100 per chapter give two full books and a third with five chapters.
    // recipesPerChapter must be positive, or made would never grow.
    for (int b = 0; made < recipes; ++b) {
        RcpBookNode* book = books.InsertNew(nullptr, false);
        book->m_strName = Pick(kWords, random) + ' ' + QString::number(b);
        for (int c = 0; c < 10 && made < recipes; ++c) {
            RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
            chapter->m_strName = Pick(kDishes, random) + ' ' + QString::number(c);
            for (int r = 0; r < recipesPerChapter && made < recipes; ++r, ++made)
                FillFrom(*chapter->m_recipes.InsertNew(nullptr, false), random);
        }
    }
}
