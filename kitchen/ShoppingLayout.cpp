/*
 * Renders the groups made by ShoppingMerge as plain text, Markdown and JSON. The two text forms
 * share one path: PartText words a part, ItemText joins an item's parts, and Text or Markdown sets
 * the items under group headings. JSON goes its own way through AppendPartJson, with the part's
 * own numbers and unit ids in place of rounded amounts and declined words. Nothing is kept between
 * calls, and groups and items come out in the order given.
 */
#include "kitchen/ShoppingLayout.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonExport.h"
#include "kitchen/AmountFormat.h"
#include "kitchen/IngredientsJsonLayout.h"
#include "kitchen/UnitWords.h"

#include <cstring>

namespace {

// A row ties a Unit's id to its words in both languages; UnitWord takes the first row whose id
// matches.
struct Words {
    const char* id;
    const char16_t* russian;
    const char16_t* english;
};

// The word a list writes a unit with; those that decline agree with the
// number (UnitWords::Agree).
const Words kWords[] = {
    {"g", u"г", u"g"},           {"kg", u"кг", u"kg"},           {"mg", u"мг", u"mg"},
    {"oz", u"унция", u"oz"},     {"lb", u"фунт", u"lb"},         {"ml", u"мл", u"ml"},
    {"l", u"л", u"l"},           {"dl", u"дл", u"dl"},           {"tsp", u"ч. л.", u"tsp"},
    {"tbsp", u"ст. л.", u"tbsp"}, {"dsp", u"дес. л.", u"dsp"},   {"cup", u"чашка", u"cup"},
    {"glass", u"стакан", u"glass"}, {"fl_oz", u"fl oz", u"fl oz"}, {"pt", u"pt", u"pint"},
    {"qt", u"qt", u"quart"},     {"gal", u"gal", u"gallon"},     {"piece", u"шт.", u"piece"},
    {"clove", u"зубчик", u"clove"}, {"bunch", u"пучок", u"bunch"}, {"slice", u"ломтик", u"slice"},
    {"pinch", u"щепотка", u"pinch"}, {"dash", u"dash", u"dash"},  {"drop", u"капля", u"drop"},
    {"can", u"банка", u"can"},   {"pack", u"упаковка", u"pack"}, {"sprig", u"веточка", u"sprig"},
    {"head", u"головка", u"head"},
};

// value is the number as shown, so that the word agrees with what stands before it: in English 1½
// gives "glasses", 1 or ½ "glass". A unit without a row shows as its id.
QString UnitWord(const Unit& unit, bool russian, double value)
{
    for (const Words& words : kWords) {
        if (std::strcmp(words.id, unit.id) != 0)
            continue;
        const QString word = QString::fromUtf16(russian ? words.russian : words.english);
        // "glass" has no English plural of its own in the unit words.
        if (!russian && QLatin1String(unit.id) == QLatin1String("glass"))
            return value > 1 + 1e-9 ? QStringLiteral("glasses") : word;
        return UnitWords::Agree(word, value);
    }
    return QString::fromLatin1(unit.id);
}

// Writes one part as one entry. Beside an amount, a null unit means plain pieces; without an
// amount, both are null.
void AppendPartJson(ExportBuffer& out, const ShoppingMerge::Item& item, const ShoppingMerge::Part& part)
{
    out.AppendLiteral("{\"item\":");
    AppendJsonString(out, item.name);
    out.AppendLiteral(",\"amount\":");
    if (part.hasAmount) {
        out.AppendLiteral("{\"min\":");
        IngredientsJsonLayout::AppendNumber(out, part.min);
        out.AppendLiteral(",\"max\":");
        IngredientsJsonLayout::AppendNumber(out, part.max);
        out.AppendLiteral("}");
    } else {
        out.AppendLiteral("null");
    }
    out.AppendLiteral(",\"unit\":");
    if (part.hasAmount && part.unit) {
        out.AppendLiteral("\"");
        // The id goes between the quotes as it is, not through AppendJsonString, so ids must hold
        // no character that JSON escapes.
        out.Append(part.unit->id, qsizetype(std::strlen(part.unit->id)));
        out.AppendLiteral("\"");
    } else {
        out.AppendLiteral("null");
    }
    // Left out rather than null when there is nothing to say, so a program reading the list must
    // take the key as optional.
    if (!part.hasAmount && !part.uses.isEmpty()) {
        out.AppendLiteral(",\"for\":");
        AppendJsonString(out, part.uses.join(QStringLiteral(", ")));
    }
    out.AppendLiteral(",\"from\":[");
    bool first = true;
    for (const ShoppingMerge::Source& source : part.from) {
        if (!first)
            out.AppendLiteral(",");
        first = false;
        out.AppendLiteral("{\"recipe\":");
        AppendJsonString(out, source.recipe);
        out.AppendLiteral(",\"line\":");
        AppendJsonString(out, source.line);
        out.AppendLiteral("}");
    }
    out.AppendLiteral("]}");
}

QString Capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

// russian picks the language of "to taste" and of the unit, while the uses stay as the recipes
// wrote them.
QString ShoppingLayout::PartText(const ShoppingMerge::Part& part, bool russian)
{
    if (!part.hasAmount) {
        QStringList words;
        if (part.toTaste)
            words.append(russian ? QStringLiteral("по вкусу") : QStringLiteral("to taste"));
        words.append(part.uses);
        return words.join(QStringLiteral(", "));
    }
    // Never less than the recipes need: rounded up, not to the nearest.
    double shown = 0;
    QString text = AmountFormat::FormatAtLeast(part.min, part.unit, &shown);
    if (part.max > part.min) {
        // Takes the same shown, so the unit word agrees with the upper end of "1-2". Ends that
        // round to the same text are shown once.
        const QString high = AmountFormat::FormatAtLeast(part.max, part.unit, &shown);
        if (high != text)
            text += u'-' + high;
    }
    // A count without a unit: "5 шт." in Russian, "5" in English.
    const Unit* unit = part.unit ? part.unit : (russian ? Unit::ById(u"piece") : nullptr);
    // For a bare Russian count the piece unit serves the word only; the number above was formatted
    // with the null part.unit.
    if (unit)
        text += u' ' + UnitWord(*unit, russian, shown);
    return text;
}

// Parts with empty text are skipped, so an item that has no others stands as its name without a
// colon.
QString ShoppingLayout::ItemText(const ShoppingMerge::Item& item)
{
    QStringList parts;
    for (const ShoppingMerge::Part& part : item.parts) {
        const QString text = PartText(part, item.russian);
        if (!text.isEmpty())
            parts.append(text);
    }
    if (parts.isEmpty())
        return item.name;
    return item.name + QStringLiteral(": ") + parts.join(QStringLiteral(" + "));
}

// Each group ends with a line break, so one more before the next makes the blank line. No groups
// give an empty text.
QString ShoppingLayout::Text(const Groups& groups)
{
    QString text;
    for (const ShoppingMerge::Group& group : groups) {
        if (!text.isEmpty())
            text += u'\n';
        text += Capitalized(ItemWords::GroupName(group.group)) + u'\n';
        for (const ShoppingMerge::Item& item : group.items)
            text += QStringLiteral("  ") + ItemText(item) + u'\n';
    }
    return text;
}

QString ShoppingLayout::Markdown(const Groups& groups, const QSet<QString>& bought)
{
    QString text;
    for (const ShoppingMerge::Group& group : groups) {
        if (!text.isEmpty())
            text += u'\n';
        text += QStringLiteral("## ") + Capitalized(ItemWords::GroupName(group.group)) + QStringLiteral("\n\n");
        for (const ShoppingMerge::Item& item : group.items) {
            // A name that Markdown would read as markup is kept as text.
            QString line = ItemText(item);
            // The backslash goes first: done later, it would double the ones just put in, and
            // "a*b" would come out as "a\\*b" instead of "a\*b".
            for (const QChar special : {u'\\', u'*', u'_', u'[', u']', u'`', u'#', u'<'})
                line.replace(special, QString(u'\\') + special);
            // Ticked by key, not by shown name. The box is added after the escaping so that its
            // brackets stay markup.
            text += (bought.contains(item.key) ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) + line + u'\n';
        }
    }
    return text;
}

// Items are flattened: flour with a weight part and a glass part gives two entries with the same
// "item". Group names go out without the capital that the text forms give them.
void ShoppingLayout::Json(ExportBuffer& out, const Groups& groups)
{
    out.AppendLiteral("{\"groups\":[");
    bool firstGroup = true;
    for (const ShoppingMerge::Group& group : groups) {
        if (!firstGroup)
            out.AppendLiteral(",");
        firstGroup = false;
        out.AppendLiteral("\n{\"name\":");
        AppendJsonString(out, ItemWords::GroupName(group.group));
        out.AppendLiteral(",\"items\":[");
        // Kept across the items of a group, since the commas stand between parts, not items.
        bool firstItem = true;
        for (const ShoppingMerge::Item& item : group.items) {
            for (const ShoppingMerge::Part& part : item.parts) {
                if (!firstItem)
                    out.AppendLiteral(",");
                firstItem = false;
                out.AppendLiteral("\n");
                AppendPartJson(out, item, part);
            }
        }
        out.AppendLiteral("]}");
    }
    out.AppendLiteral("\n]}\n");
}
