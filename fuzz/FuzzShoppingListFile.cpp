// Any bytes read as the saved shopping list give at most kMaxRecipes
// recipes, each a book and a name at least, for servings and a factor in
// the range a list can hold, and nothing when they say why none could be
// read. What is read, saved again and read back is the same list.

#include "shopping/ShoppingList.h"
#include "shopping/ShoppingListFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool InRange(double number, bool zeroAllowed)
{
    return std::isfinite(number) && (number > 0 || (zeroAllowed && number == 0)) && number <= 1e6;
}

bool Same(const std::vector<ShoppingList::Entry>& a, const std::vector<ShoppingList::Entry>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].collection != b[i].collection || a[i].path != b[i].path || a[i].servings != b[i].servings
            || a[i].factor != b[i].factor)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    ShoppingListFile::Loaded loaded = ShoppingListFile::FromJson(input);
    if (!loaded.problem.isEmpty()) {
        if (!loaded.entries.empty() || !loaded.bought.isEmpty())
            std::abort();
        return 0;
    }
    if (loaded.entries.size() > size_t(ShoppingListFile::kMaxRecipes))
        std::abort();
    for (const ShoppingList::Entry& entry : loaded.entries) {
        if (entry.path.size() < 2 || !InRange(entry.servings, true) || !InRange(entry.factor, false))
            std::abort();
    }
    ShoppingList list;
    list.Reset(loaded.entries, loaded.bought);
    const ShoppingListFile::Loaded again = ShoppingListFile::FromJson(ShoppingListFile::ToJson(list));
    if (!again.problem.isEmpty() || !Same(again.entries, loaded.entries) || again.bought != loaded.bought)
        std::abort();
    return 0;
}
