#include "kitchen/IngredientsJsonSink.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonExport.h"
#include "kitchen/IngredientReader.h"
#include "kitchen/RecipeScaler.h"
#include "kitchen/RecipeServings.h"
#include "kitchen/ScaledRecipe.h"
#include "kitchen/Unit.h"
#include "model/CodePage1251.h"
#include "model/Recipe.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// What follows a line's text up to its amount's "min", or its "unit" when
// it has no amount, by its kind.
const char* KindAndAmount(IngredientLine::Kind kind, bool hasAmount)
{
    switch (kind) {
    case IngredientLine::Ingredient:
        return hasAmount ? ",\"kind\":\"ingredient\",\"amount\":{\"min\":" : ",\"kind\":\"ingredient\",\"amount\":null,\"unit\":";
    case IngredientLine::Section:
        return hasAmount ? ",\"kind\":\"section\",\"amount\":{\"min\":" : ",\"kind\":\"section\",\"amount\":null,\"unit\":";
    default:
        return hasAmount ? ",\"kind\":\"note\",\"amount\":{\"min\":" : ",\"kind\":\"note\",\"amount\":null,\"unit\":";
    }
}

// A unit's id as JSON, up to the item: "\"g\",\"item\":", or null.
const QByteArray& UnitAndItem(const Unit* unit)
{
    static const std::vector<QByteArray> units = [] {
        int count = 0;
        const Unit* all = Unit::All(&count);
        std::vector<QByteArray> json;
        for (int i = 0; i < count; ++i)
            json.push_back("\"" + QByteArray(all[i].id) + "\",\"item\":");
        json.push_back("null,\"item\":");
        return json;
    }();
    int count = 0;
    const Unit* all = Unit::All(&count);
    return units[unit ? size_t(unit - all) : size_t(count)];
}

void AppendText(ExportBuffer& out, const char* text)
{
    out.Append(text, qsizetype(std::strlen(text)));
}

// The most bytes a character takes in JSON (an escape), and the most room a
// line's JSON is given at once.
constexpr qsizetype kMaxBytesPerChar = 6;
constexpr qsizetype kMaxLineRoom = qsizetype(1) << 20;

// A text of the record as characters, decoded into scratch when it is in
// the code page; scratch keeps its room from one text to the next.
QStringView TextOf(const RcpText& text, QString& scratch)
{
    if (text.IsWide())
        return QStringView(text.Wide(), text.size());
    scratch.resize(text.size());
    CodePage1251::DecodeInto(text.Data(), text.Bytes(), reinterpret_cast<char16_t*>(scratch.data()));
    return scratch;
}

} // namespace

IngredientsJsonSink::IngredientsJsonSink(ExportBuffer& out, const ScaleOptions& options, double servings)
    : m_out(out), m_options(options), m_servings(servings)
{
}

void IngredientsJsonSink::AppendNumber(ExportBuffer& out, double value)
{
    if (!std::isfinite(value))
        value = 0;
    char* const start = out.Reserve(32);
    // Most amounts are whole and small; to_chars writes those in digits too,
    // up to 99999 (100000 is "1e+05", shorter than its digits).
    if (value >= 0 && value < 100000 && !std::signbit(value)) {
        const auto whole = unsigned(value);
        if (double(whole) == value) {
            const qsizetype length = whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : whole < 10000 ? 4 : 5;
            unsigned n = whole;
            for (qsizetype i = length - 1; i >= 0; --i) {
                start[i] = char('0' + n % 10);
                n /= 10;
            }
            out.Advance(length);
            return;
        }
    }
    const std::to_chars_result end = std::to_chars(start, start + 32, value);
    out.Advance(end.ptr - start);
}

void IngredientsJsonSink::Start()
{
    m_out.AppendLiteral("{\"recipes\":[");
    m_bFirst = true;
}

void IngredientsJsonSink::BeginBook(const RcpBook& book, int)
{
    m_path.append(book.m_strName.ToString());
}

void IngredientsJsonSink::EndBook()
{
    if (!m_path.isEmpty())
        m_path.removeLast();
}

void IngredientsJsonSink::AddRecipe(const Recipe& recipe)
{
    if (!m_bFirst)
        m_out.AppendLiteral(",");
    m_bFirst = false;
    m_out.AppendLiteral("\n{\"book\":[");
    for (qsizetype i = 0; i < m_path.size(); ++i) {
        if (i)
            m_out.AppendLiteral(",");
        AppendJsonString(m_out, m_path[i]);
    }
    m_out.AppendLiteral("],\"name\":");
    AppendJsonString(m_out, recipe.m_strName);

    const RecipeServings servings = RecipeServings::FromNotes(TextOf(recipe.m_strNotes, m_strText));
    m_out.AppendLiteral(",\"servings\":");
    if (servings.IsKnown()) {
        m_out.AppendLiteral("{\"amount\":");
        AppendNumber(m_out, servings.amount);
        m_out.AppendLiteral(",\"text\":");
        AppendJsonString(m_out, servings.text);
        m_out.AppendLiteral("}");
    } else {
        m_out.AppendLiteral("null");
    }

    ScaleOptions options = m_options;
    if (m_servings > 0)
        options.factor = servings.IsKnown() ? m_servings / servings.amount : 1;
    const RecipeScaler scaler(options);

    m_out.AppendLiteral(",\"lines\":[");
    bool firstLine = true;
    ShownText& shown = m_shown;
    ScaledRecipe::ForEachLine(TextOf(recipe.m_strIngredients, m_strText), [&](QStringView line, QStringView) {
        IngredientLine& read = m_line;
        IngredientReader::Read(line, read);
        const bool same = options.IsIdentity() || !read.scalable;
        if (!same) {
            shown.text.resize(0);
            shown.marks.clear();
            scaler.AppendLine(line, read, shown);
        }
        // A line shown as stored has its JSON made once, for "text", and
        // copied for "shown": the room for the whole line is asked for up
        // front, so nothing is written out between (unless the line is huge).
        const qsizetype room = kMaxBytesPerChar * (2 * line.size() + read.item.size() + read.comment.size() + 3) + 512;
        const bool copy = same && room <= kMaxLineRoom;
        if (copy)
            m_out.Reserve(room);
        if (firstLine)
            m_out.AppendLiteral("{\"text\":");
        else
            m_out.AppendLiteral(",{\"text\":");
        firstLine = false;
        const char* const textJson = m_out.Reserve(0);
        AppendJsonString(m_out, line);
        const qsizetype textJsonSize = m_out.Reserve(0) - textJson;
        AppendText(m_out, KindAndAmount(read.kind, read.hasAmount));
        if (read.hasAmount) {
            AppendNumber(m_out, read.amount.min);
            m_out.AppendLiteral(",\"max\":");
            AppendNumber(m_out, read.amount.max);
            m_out.AppendLiteral("},\"unit\":");
        }
        const QByteArray& unit = UnitAndItem(read.unit);
        m_out.Append(unit.constData(), unit.size());
        AppendJsonString(m_out, read.item);
        m_out.AppendLiteral(",\"comment\":");
        AppendJsonString(m_out, read.comment);
        AppendText(m_out, read.scalable ? ",\"scalable\":true,\"shown\":" : ",\"scalable\":false,\"shown\":");
        if (copy)
            m_out.Append(textJson, textJsonSize);
        else
            AppendJsonString(m_out, same ? line : QStringView(shown.text));
        m_out.AppendLiteral("}");
    });
    m_out.AppendLiteral("],\"method\":");
    if (options.IsIdentity())
        AppendJsonString(m_out, recipe.m_strMethod);
    else
        AppendJsonString(m_out, scaler.Method(TextOf(recipe.m_strMethod, m_strText)).text);
    m_out.AppendLiteral("}");
    m_out.CountRecipe();
    // A huge text's room is not kept for the rest of the collection.
    if (m_strText.capacity() > kMaxLineRoom || m_line.item.capacity() > kMaxLineRoom
        || m_line.comment.capacity() > kMaxLineRoom || m_shown.text.capacity() > kMaxLineRoom) {
        m_strText = QString();
        m_line = IngredientLine();
        m_shown = ShownText();
    }
}

void IngredientsJsonSink::Finish()
{
    m_out.AppendLiteral("\n]}\n");
}
