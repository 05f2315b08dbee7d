/*
 * Gathers ingredient lines from several recipes and adds them up per item. AddRecipe reads each
 * line, applies the factor and, if asked, the metric conversion, and files it under its item's
 * key; m_items holds the items in order of first appearance and m_byKey their positions. Adding up
 * waits until Groups, which changes nothing stored, so recipes can be added between calls. There
 * Merged pools an item's lines by what can be added, joins weight and volume by density, and picks
 * one unit per pool.
 */
#include "kitchen/ShoppingMerge.h"

#include "kitchen/Density.h"
#include "kitchen/IngredientReader.h"
#include "kitchen/RecipeScaler.h"
#include "kitchen/ScaledRecipe.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// One letter is enough, so mixed text such as "сыр Brie" counts as Russian.
bool IsCyrillic(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() < 0x0530)
            return true;
    return false;
}

// The name as a list shows it: "Сахар" as "сахар", but "ВСД" as it is.
QString ListName(QStringView item)
{
    QString name = item.trimmed().toString();
    if (!name.isEmpty() && name[0].isUpper() && !(name.size() > 1 && name[1].isUpper()))
        name[0] = name[0].toLower();
    return name;
}

// Float noise of the sums off: 0,1 + 0,2 is 0,3.
double Clean(double value)
{
    // Merged rounds counts up after this: 3.0000000000000004 eggs would otherwise become 4.
    return std::round(value * 1e6) / 1e6;
}

// Zero is not whole here: a unit has to show at least one of itself to be chosen. The tolerances
// absorb float noise.
bool IsWhole(double value)
{
    return value >= 1 - 1e-9 && std::fabs(value - std::round(value)) < 1e-6;
}

// base is in grams or millilitres: 999 stays in g, 1000 becomes kg. Kinds other than Mass are
// taken as volume, so a count must not come here.
const Unit* MetricFor(Unit::Kind kind, double base)
{
    if (kind == Unit::Mass)
        return Unit::ById(base >= 1000 ? u"kg" : u"g");
    return Unit::ById(base >= 1000 ? u"l" : u"ml");
}

} // namespace

// A glass of zero or less falls back to the default, since Merged divides by its size.
ShoppingMerge::ShoppingMerge(int glassMillilitres, bool metric)
    : m_nGlassMillilitres(glassMillilitres > 0 ? glassMillilitres : Unit::kGlassMillilitres), m_bMetric(metric)
{
}

// The glass follows the setting rather than the unit table; no unit counts as one piece.
double ShoppingMerge::ToBase(const Unit* unit) const
{
    if (unit && QLatin1String(unit->id) == QLatin1String("glass"))
        return m_nGlassMillilitres;
    return unit ? unit->toBase : 1;
}

// Finds the item or starts it; the other arguments matter only when it is new, so its first line
// decides them. The reference points into m_items and holds only until another item is added.
ShoppingMerge::Gathered& ShoppingMerge::ItemFor(const QString& key, const QString& name, const QString& written,
                                                ItemWords::Group group, bool russian)
{
    const auto it = m_byKey.constFind(key);
    if (it != m_byKey.constEnd())
        return m_items[*it];
    m_byKey.insert(key, m_items.size());
    Gathered gathered;
    gathered.key = key;
    gathered.name = name;
    gathered.written = written;
    gathered.group = group;
    gathered.russian = russian;
    m_items.push_back(std::move(gathered));
    return m_items.back();
}

void ShoppingMerge::AddRecipe(const QString& recipe, QStringView ingredients, double factor)
{
    // A factor that is zero, negative, infinite or NaN counts as 1, so that it cannot spoil the
    // sums.
    if (!std::isfinite(factor) || factor <= 0)
        factor = 1;
    ScaledRecipe::ForEachLine(ingredients, [&](QStringView text, QStringView) {
        const IngredientLine read = IngredientReader::Read(text);
        if (read.kind != IngredientLine::Ingredient)
            return;
        Line line;
        line.source = {recipe, text.trimmed().toString()};
        // Looked up once per item text. words stays valid below because m_words is not touched
        // again for this line.
        auto wordsIt = m_words.constFind(read.item);
        if (wordsIt == m_words.constEnd())
            wordsIt = m_words.insert(read.item, ItemWords::Of(read.item));
        const ItemWords::Item& words = *wordsIt;
        const bool amountOk = read.hasAmount && std::isfinite(read.amount.min) && std::isfinite(read.amount.max)
            && read.amount.min >= 0 && read.amount.max >= 0;
        if (!read.understood || words.key.isEmpty() || (read.hasAmount && !amountOk)) {
            // What the reader could not place is bought as it is written.
            const QString asWritten = line.source.line;
            // The \x01 prefix keeps the line from merging with a readable item of the same words;
            // lines that differ only in case still share an entry.
            Gathered& item = ItemFor(QStringLiteral("\x01") + asWritten.toLower(), asWritten, asWritten, words.group,
                                     IsCyrillic(asWritten));
            item.lines.push_back(std::move(line));
            return;
        }
        if (!read.hasAmount && !read.unit) {
            // "для жарки" is no "по вкусу": the list keeps it.
            line.use = IngredientReader::PurposeOf(text);
            // The purpose is cut out first so that its own words cannot pass for "to taste".
            QString rest = text.toString();
            if (!line.use.isEmpty())
                rest.remove(line.use);
            line.toTaste = IngredientReader::SaysToTaste(rest);
        } else {
            line.toTaste = IngredientReader::SaysToTaste(text);
        }
        if (read.hasAmount) {
            const double times = read.scalable ? factor : 1;
            line.hasAmount = true;
            // A range written high to low is put in order, since Merged takes max as the upper
            // end.
            line.min = std::min(read.amount.min, read.amount.max) * times;
            line.max = std::max(read.amount.min, read.amount.max) * times;
            line.unit = read.unit;
            if (m_bMetric && line.unit && line.unit->kind != Unit::Count) {
                // The recipe pane's own conversion, so the list says what it shows.
                ScaleOptions metric;
                // factor is left at 1: line.min and line.max are scaled already and would be
                // scaled twice. The unit that comes back may be of another kind, a volume having
                // become a weight, and Merged pools the line by that kind.
                metric.metric = true;
                metric.glassMillilitres = m_nGlassMillilitres;
                Amount amount = read.amount;
                amount.min = line.min;
                amount.max = line.max;
                const RecipeScaler::Quantity q = RecipeScaler(metric).Scale(amount, line.unit, read.item);
                line.min = q.amount.min;
                line.max = q.amount.max;
                line.unit = q.unit;
            }
        } else if (read.unit) {
            // "щепотка соли", "Сахар — стакан": one of it.
            line.hasAmount = true;
            // The factor is not applied: one pinch stays one at ×3.
            line.min = line.max = 1;
            line.unit = read.unit;
        }
        const QString name = words.name.isEmpty() ? ListName(read.item) : words.name;
        Gathered& item = ItemFor(words.key, name, read.item, words.group, IsCyrillic(read.item));
        // An item written before its amount ("Масло растительное — 1 ст. л.")
        // names it as the list would; one after it is mostly declined
        // ("1 ст. л. масла растительного").
        const bool nominative =
            !read.hasAmount || (read.amountSpan.first > 0 && text.left(read.amountSpan.first).contains(read.item));
        // Only the first such line renames the item, and only where ItemWords gave no name. The
        // key stays, so merging and check marks are not affected.
        if (words.name.isEmpty() && nominative && !item.nominative) {
            item.name = name;
            item.nominative = true;
        }
        item.lines.push_back(std::move(line));
    });
}

// Parts come out by unit kind, the one without an amount last. The slots point into
// gathered.lines, which must not change meanwhile.
ShoppingMerge::Item ShoppingMerge::Merged(const Gathered& gathered) const
{
    Item item;
    item.key = gathered.key;
    item.name = gathered.name;
    item.russian = gathered.russian;

    // The lines with an amount by what they can be added to: a weight, a
    // volume, or one count.
    struct Slot {
        Unit::Kind kind;
        QLatin1String count; // the count's unit, "piece" for none
        // The three vectors run in step: entry i of each belongs to the same line.
        std::vector<const Line*> lines;
        std::vector<double> toBase; // each line's base per unit, density included
        std::vector<bool> converted;
    };
    std::vector<Slot> pools;
    Part bare;
    for (const Line& line : gathered.lines) {
        if (!line.hasAmount) {
            bare.toTaste = bare.toTaste || line.toTaste;
            if (!line.use.isEmpty() && !bare.uses.contains(line.use, Qt::CaseInsensitive))
                bare.uses.append(line.use);
            bare.from.push_back(line.source);
            continue;
        }
        const Unit::Kind kind = line.unit ? line.unit->kind : Unit::Count;
        // Empty for weights and volumes, so each of those kinds has a single slot, while "clove"
        // and "piece" get their own.
        const QLatin1String count(kind == Unit::Count ? (line.unit ? line.unit->id : "piece") : "");
        auto slot = std::find_if(pools.begin(), pools.end(),
                                 [&](const Slot& s) { return s.kind == kind && s.count == count; });
        if (slot == pools.end()) {
            pools.push_back({kind, count, {}, {}, {}});
            slot = pools.end() - 1;
        }
        slot->lines.push_back(&line);
        slot->toBase.push_back(ToBase(line.unit));
        slot->converted.push_back(false);
    }

    // A weight and a volume of one item add up where the density table
    // knows it: a liquid by its volume, anything else by its weight.
    const auto mass = std::find_if(pools.begin(), pools.end(), [](const Slot& s) { return s.kind == Unit::Mass; });
    const auto volume = std::find_if(pools.begin(), pools.end(), [](const Slot& s) { return s.kind == Unit::Volume; });
    if (mass != pools.end() && volume != pools.end()) {
        const Density::Entry density = Density::Of(gathered.written);
        if (density) {
            Slot& from = density.liquid ? *mass : *volume;
            Slot& to = density.liquid ? *volume : *mass;
            // Flour at 0.6 g/ml with a 200 ml glass: a glass becomes 200 × 0.6 = 120 g, so 300 g +
            // 2 glasses is 540 g. A liquid goes the other way: at 0.8 g/ml, 100 g is 125 ml.
            for (size_t i = 0; i < from.lines.size(); ++i) {
                to.lines.push_back(from.lines[i]);
                to.toBase.push_back(density.liquid ? from.toBase[i] / density.gramsPerMl
                                                   : from.toBase[i] * density.gramsPerMl);
                to.converted.push_back(true);
            }
            // Must come after the loop: from and to refer into pools, and erasing shifts its
            // elements.
            pools.erase(density.liquid ? mass : volume);
        }
    }
    std::stable_sort(pools.begin(), pools.end(), [](const Slot& a, const Slot& b) { return a.kind < b.kind; });

    for (const Slot& slot : pools) {
        Part part;
        part.hasAmount = true;
        double low = 0;
        double high = 0;
        bool metricUsed = false;
        bool oneUnit = true;
        std::vector<const Unit*> used;
        for (size_t i = 0; i < slot.lines.size(); ++i) {
            const Line& line = *slot.lines[i];
            low += line.min * slot.toBase[i];
            high += line.max * slot.toBase[i];
            metricUsed = metricUsed || slot.converted[i] || (line.unit && line.unit->metric);
            oneUnit = oneUnit && !slot.converted[i] && line.unit == slot.lines.front()->unit;
            if (line.unit && !slot.converted[i] && std::find(used.begin(), used.end(), line.unit) == used.end())
                used.push_back(line.unit);
            part.from.push_back(line.source);
        }
        const Unit* unit = nullptr;
        if (slot.kind == Unit::Count) {
            // "3 яйца" and "2 шт. яиц" are pieces alike.
            for (const Unit* u : used)
                unit = u;
        } else if (oneUnit && !metricUsed) {
            // A single non-metric unit is kept even for a fraction: 1 + 1½ glasses is 2½ glasses.
            unit = slot.lines.front()->unit;
        } else {
            // Largest first, so the first whole fit wins. With 15 and 5 ml spoons, 1 tbsp + 1 tsp
            // is 20 ml: 20 / 15 is not whole, 20 / 5 = 4, so teaspoons. Both ends of a range must
            // fit.
            std::sort(used.begin(), used.end(),
                      [this](const Unit* a, const Unit* b) { return ToBase(a) > ToBase(b); });
            for (const Unit* u : used) {
                if (!u->metric && IsWhole(high / ToBase(u)) && IsWhole(low / ToBase(u))) {
                    unit = u;
                    break;
                }
            }
            // used is not empty at back(): without metricUsed no line was converted, and weights
            // and volumes have a unit. The high end picks the metric size for both: 900-1100 g
            // becomes 0.9-1.1 kg.
            if (!unit)
                unit = metricUsed ? MetricFor(slot.kind, high) : used.back();
        }
        // Counts are not divided back, which relies on count units having a toBase of 1.
        const double per = slot.kind == Unit::Count ? 1 : ToBase(unit);
        part.unit = unit;
        part.min = Clean(low / per);
        part.max = Clean(high / per);
        if (slot.kind == Unit::Count) {
            // Half an egg or half a can is not sold: whole pieces, up.
            part.min = std::ceil(part.min);
            part.max = std::ceil(part.max);
        }
        item.parts.push_back(std::move(part));
    }
    // Added even when no line gave a use or "to taste", so that "зелень" keeps its sources.
    if (!bare.from.empty())
        item.parts.push_back(std::move(bare));
    return item;
}

std::vector<ShoppingMerge::Group> ShoppingMerge::Groups() const
{
    std::vector<Group> groups;
    // One group per enum value, in order, so that gathered.group can index the vector; the empty
    // ones may go only after that.
    for (int g = 0; g < ItemWords::GroupCount; ++g)
        groups.push_back({ItemWords::Group(g), {}});
    for (const Gathered& gathered : m_items)
        groups[gathered.group].items.push_back(Merged(gathered));
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Items whose names compare equal keep the order they were added in.
    for (Group& group : groups)
        std::stable_sort(group.items.begin(), group.items.end(),
                         [&collator](const Item& a, const Item& b) { return collator.compare(a.name, b.name) < 0; });
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const Group& g) { return g.items.empty(); }),
                 groups.end());
    return groups;
}
