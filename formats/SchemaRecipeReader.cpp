#include "formats/SchemaRecipeReader.h"

#include "formats/HtmlReader.h"
#include "formats/ImportBudget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QStringTokenizer>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// A JSON value as text: a string as it is, a number written out.
QString Scalar(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // Fifteen significant digits hide binary rounding: 4 gives "4" and 0.1 gives "0.1". Booleans,
    // nulls, arrays and objects fall through to an empty string, which callers treat as absent.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return QString();
}

// Texts are taken from the document through one of these: each text made is
// charged to the budget, if any, and held there while the recipe is read.
using Hold = ImportBudget::Hold;

// The time is looked at after this many lines or values.
constexpr qint64 kTimeCheckEvery = 4096;

// A text with its HTML undone and all its spacing made single spaces.
QString Clean(const QString& text, Hold& hold)
{
    QString clean;
    {
        // The text taken from the document and its plain form, for a moment.
        Hold making(hold.Budget());
        making.Charge(2 * ImportBudget::TextCost(text.size()));
        clean = HtmlReader::PlainText(text, hold.Budget()).simplified();
    }
    hold.Charge(ImportBudget::TextCost(clean.size()));
    return clean;
}

// The same, its lines kept apart; empty lines dropped.
QStringList CleanLines(const QString& text, Hold& hold)
{
    // The text taken from the document and its plain form, while its lines are made.
    Hold making(hold.Budget());
    making.Charge(2 * ImportBudget::TextCost(text.size()));
    const QString plain = HtmlReader::PlainText(text, hold.Budget());
    QStringList lines;
    qint64 count = 0;
    for (const QStringView line : QStringTokenizer(plain, u'\n')) {
        if (hold.Budget() && ++count % kTimeCheckEvery == 0)
            hold.Budget()->CheckTime();
        QString clean = line.toString().simplified();
        if (clean.isEmpty())
            continue;
        hold.Charge(ImportBudget::TextCost(clean.size()));
        lines.append(std::move(clean));
    }
    return lines;
}

QString TypeName(QString type)
{
    for (const QLatin1String prefix :
         {QLatin1String("http://schema.org/"), QLatin1String("https://schema.org/"), QLatin1String("schema:")})
        if (type.startsWith(prefix))
            return type.mid(prefix.size());
    return type;
}

bool HasType(const QJsonObject& object, QLatin1String name)
{
    const QJsonValue type = object.value(QLatin1String("@type"));
    if (type.isString())
        return TypeName(type.toString()) == name;
    // toArray gives an empty array for a missing or unsuitable @type, so the loop then finds
    // nothing and the answer is false.
    for (const QJsonValue& each : type.toArray())
        if (each.isString() && TypeName(each.toString()) == name)
            return true;
    return false;
}

// A list the way pages give one: an array of texts, or a text of lines.
QStringList Lines(const QJsonValue& value, Hold& hold)
{
    QStringList lines;
    if (value.isArray()) {
        qint64 count = 0;
        for (const QJsonValue& each : value.toArray()) {
            if (hold.Budget() && ++count % kTimeCheckEvery == 0)
                hold.Budget()->CheckTime();
            QString line = Clean(Scalar(each), hold);
            if (!line.isEmpty())
                lines.append(std::move(line));
        }
    } else {
        lines = CleanLines(Scalar(value), hold);
    }
    return lines;
}

// The text of one step, or of a section's name.
void AddStep(const QJsonValue& value, QStringList& method, Hold& hold)
{
    if (!value.isObject()) {
        method += CleanLines(Scalar(value), hold);
        return;
    }
    const QJsonObject object = value.toObject();
    // A step's text; its name is often only the text cut short.
    for (const char* key : {"text", "name", "description"}) {
        QString text = Clean(Scalar(object.value(QLatin1String(key))), hold);
        if (!text.isEmpty()) {
            method.append(std::move(text));
            return;
        }
    }
}

// The steps of recipeInstructions into method: a text is a paragraph per
// line; a step is one paragraph; a section gives its name as a line, then
// its steps. Sections within sections are read in their order with a list
// of their own, never by recursion, to whatever depth the document has.
void AddSteps(const QJsonValue& value, QStringList& method, Hold& hold)
{
    // The arrays being read, each with the place of its next value.
    std::vector<std::pair<QJsonArray, qsizetype>> open;
    const auto enter = [&](const QJsonValue& steps) {
        open.emplace_back(steps.isArray() ? steps.toArray() : QJsonArray{steps}, 0);
    };
    enter(value);
    qint64 count = 0;
    while (!open.empty()) {
        auto& [array, next] = open.back();
        if (next == array.size()) {
            open.pop_back();
            continue;
        }
        const QJsonValue each = array.at(next++);
        if (hold.Budget() && ++count % kTimeCheckEvery == 0)
            hold.Budget()->CheckTime();
        if (each.isArray()) {
            enter(each);
            continue;
        }
        const QJsonValue items = each.toObject().value(QLatin1String("itemListElement"));
        if (each.isObject() && !items.isUndefined()) {
            QString name = Clean(Scalar(each.toObject().value(QLatin1String("name"))), hold);
            if (!name.isEmpty())
                method.append(std::move(name));
            enter(items);
            continue;
        }
        AddStep(each, method, hold);
    }
}

QString Yield(const QJsonValue& value, Hold& hold)
{
    if (!value.isArray())
        return Clean(Scalar(value), hold);
    // Pages often give the count and then the words: "4", "4 порции".
    QString first;
    for (const QJsonValue& each : value.toArray()) {
        const QString text = Clean(Scalar(each), hold);
        if (text.isEmpty())
            continue;
        bool number = false;
        text.toDouble(&number);
        if (!number)
            return text;
        if (first.isEmpty())
            first = text;
    }
    return first;
}

QString Names(const QJsonValue& value, Hold& hold, int depth = 0)
{
    if (value.isObject())
        return Clean(Scalar(value.toObject().value(QLatin1String("name"))), hold);
    if (!value.isArray() || depth > 0)
        return Clean(Scalar(value), hold);
    QStringList names;
    for (const QJsonValue& each : value.toArray()) {
        const QString name = Names(each, hold, depth + 1);
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(QLatin1String(", "));
}

QStringList Categories(const QJsonValue& value, Hold& hold)
{
    QStringList all;
    QSet<QString> seen;
    const auto add = [&](const QString& text) {
        const QString clean = Clean(text, hold);
        if (clean.isEmpty() || seen.contains(clean))
            return;
        // The set shares the text.
        hold.Charge(32);
        seen.insert(clean);
        all.append(clean);
    };
    if (value.isArray()) {
        for (const QJsonValue& each : value.toArray())
            add(Scalar(each));
    } else {
        for (const QString& part : Scalar(value).split(u','))
            add(part);
    }
    return all;
}

// The pictures: a text, an ImageObject (its url or contentUrl, and its
// caption), or an array of these. Not cleaned: a data: address may be long.
std::vector<SchemaRecipe::Image> Images(const QJsonValue& value, Hold& hold)
{
    std::vector<SchemaRecipe::Image> images;
    const QJsonArray all = value.isArray() ? value.toArray() : QJsonArray{value};
    for (const QJsonValue& each : all) {
        SchemaRecipe::Image image;
        QJsonValue address = each;
        if (each.isObject()) {
            const QJsonObject object = each.toObject();
            address = object.contains(QLatin1String("url")) ? object.value(QLatin1String("url"))
                                                            : object.value(QLatin1String("contentUrl"));
            if (address.isArray())
                address = address.toArray().at(0);
            image.caption = Clean(Scalar(object.value(QLatin1String("caption"))), hold);
        }
        image.address = address.toString().trimmed();
        if (image.address.isEmpty())
            continue;
        hold.Charge(ImportBudget::TextCost(image.address.size()));
        images.push_back(std::move(image));
    }
    return images;
}

qint64 LineAt(const QByteArray& text, qsizetype offset)
{
    return text.left(offset).count('\n');
}

} // namespace

SchemaRecipeReader::SchemaRecipeReader(RecipeHook recipe, ProblemHook problem)
    : m_recipeHook(std::move(recipe)), m_problemHook(std::move(problem))
{
}

bool SchemaRecipeReader::IsRecipe(const QJsonObject& object)
{
    return HasType(object, QLatin1String("Recipe"));
}

namespace {

// A duration's units before the T, and after it, with their words.
const char* const kDate[] = {"г", "мес", "нед", "дн"};
const char kDateUnits[] = "YMWD";
const char* const kTime[] = {"ч", "мин", "с"};
const char kTimeUnits[] = "HMS";

} // namespace

QString SchemaRecipeReader::IsoDuration(QStringView words)
{
    const QList<QStringView> parts = words.split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() % 2)
        return QString();
    QString date;
    QString time;
    // Each unit once, the date's before the time's, largest first.
    int next = 0;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QStringView number = parts[i];
        for (const QChar c : number)
            if (!c.isDigit() && c != u'.' && c != u',')
                return QString();
        const QString word = parts[i + 1].toString();
        int unit = 0;
        while (unit < 7 && word != QString::fromUtf8(unit < 4 ? kDate[unit] : kTime[unit - 4]))
            ++unit;
        if (unit == 7 || unit < next)
            return QString();
        next = unit + 1;
        QString& into = unit < 4 ? date : time;
        into += number;
        into += QLatin1Char(unit < 4 ? kDateUnits[unit] : kTimeUnits[unit - 4]);
    }
    return QLatin1Char('P') + date + (time.isEmpty() ? QString() : QLatin1Char('T') + time);
}

QString SchemaRecipeReader::Duration(const QString& text, ImportBudget* budget)
{
    Hold hold(budget);
    const auto Clean = [&](const QString& text) { return ::Clean(text, hold); };
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'P') && !trimmed.startsWith(u'p'))
        return Clean(text);
    QStringList parts;
    bool time = false;
    QString number;
    for (qsizetype i = 1; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i).toUpper();
        if (c.isDigit() || c == u'.' || c == u',') {
            number += c;
            continue;
        }
        if (c == u'T' && number.isEmpty() && !time) {
            time = true;
            continue;
        }
        const char* units = time ? kTimeUnits : kDateUnits;
        const char* unit = c.unicode() < 0x80 && c.unicode() != 0 ? std::strchr(units, char(c.unicode())) : nullptr;
        if (number.isEmpty() || !unit)
            return Clean(text);
        const QString word = QString::fromUtf8(time ? kTime[unit - units] : kDate[unit - units]);
        // Zero parts ("P0DT0H30M") say nothing.
        bool ok = false;
        if (number.toDouble(&ok) != 0 || !ok)
            parts.append(number + u' ' + word);
        number.clear();
    }
    if (!number.isEmpty())
        return Clean(text);
    return parts.join(u' ');
}

void SchemaRecipeReader::ReadJson(const QByteArray& json, qint64 firstLine)
{
    m_nLine = firstLine;
    Hold hold(m_pBudget);
    if (m_pBudget) {
        m_pBudget->CheckTime();
        hold.Charge(ImportBudget::JsonCost(json));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        m_problemHook(firstLine + LineAt(json, error.offset),
                      QStringLiteral("broken JSON-LD: %1").arg(error.errorString()), false);
        return;
    }
    Walk(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), 0);
}

void SchemaRecipeReader::ReadHtml(const QByteArray& html)
{
    if (HtmlReader::TooDeep(html)) {
        m_problemHook(1, QStringLiteral("elements nested deeper than %1, not read").arg(HtmlReader::kMaxNesting), false);
        return;
    }
    for (const HtmlReader::Block& block : HtmlReader::JsonLdBlocks(html, m_pBudget))
        ReadJson(block.json, block.line);
}

void SchemaRecipeReader::Walk(const QJsonValue& value, int depth)
{
    if (depth > kMaxDepth)
        return;
    if (m_pBudget && ++m_nWalked % kTimeCheckEvery == 0)
        m_pBudget->CheckTime();
    if (value.isArray()) {
        for (const QJsonValue& each : value.toArray())
            Walk(each, depth + 1);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    if (IsRecipe(object)) {
        Take(object);
        return;
    }
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isArray() || it.value().isObject())
            Walk(it.value(), depth + 1);
}

void SchemaRecipeReader::Take(const QJsonObject& object)
{
    const auto at = [&](const char* key) { return object.value(QLatin1String(key)); };
    // What the recipe's texts take while they are read; the hook keeps what
    // it keeps on its own account.
    Hold hold(m_pBudget);
    SchemaRecipe recipe;
    recipe.line = m_nLine;
    recipe.name = Clean(Scalar(at("name")), hold);
    if (recipe.name.isEmpty()) {
        m_problemHook(m_nLine, QStringLiteral("recipe without a name"), true);
        return;
    }
    recipe.ingredients = Lines(object.contains(QLatin1String("recipeIngredient")) ? at("recipeIngredient")
                                                                                   : at("ingredients"), hold);
    AddSteps(at("recipeInstructions"), recipe.method, hold);
    recipe.description = CleanLines(Scalar(at("description")), hold).join(u'\n');
    recipe.yield = Yield(at("recipeYield"), hold);
    recipe.prepTime = Duration(Scalar(at("prepTime")), m_pBudget);
    recipe.cookTime = Duration(Scalar(at("cookTime")), m_pBudget);
    recipe.totalTime = Duration(Scalar(at("totalTime")), m_pBudget);
    recipe.author = Names(at("author"), hold);
    recipe.url = Clean(Scalar(at("url")), hold);
    recipe.basedOn = Names(at("isBasedOn"), hold);
    recipe.categories = Categories(at("recipeCategory"), hold);
    recipe.keywords = Categories(at("keywords"), hold);
    recipe.images = Images(at("image"), hold);
    m_recipeHook(recipe);
}
