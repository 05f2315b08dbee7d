#include "kitchen/IngredientsJsonLayout.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonExport.h"
#include "kitchen/IngredientReader.h"
#include "kitchen/MethodTimes.h"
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

// The most room a line's JSON is given at once.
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

// The most bytes a number takes: "-1.7976931348623157e+308".
constexpr qsizetype kNumberRoom = 32;

// A number as JSON writes it in full, at out with kNumberRoom bytes of room.
char* PutNumber(char* out, double value)
{
    if (!std::isfinite(value))
        value = 0;
    // Most amounts are whole and small; to_chars writes those in digits too,
    // up to 99999 (100000 is "1e+05", shorter than its digits).
    if (value >= 0 && value < 100000 && !std::signbit(value)) {
        const auto whole = unsigned(value);
        if (double(whole) == value) {
            const int length = whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : whole < 10000 ? 4 : 5;
            unsigned n = whole;
            for (int i = length - 1; i >= 0; --i) {
                out[i] = char('0' + n % 10);
                n /= 10;
            }
            return out + length;
        }
    }
    return std::to_chars(out, out + kNumberRoom, value).ptr;
}

// Where a line's JSON goes: straight into room asked for up front, its
// text's JSON copied for "shown"...
class RoomOut
{
public:
    explicit RoomOut(char* p) : m_p(p) {}
    char* End() const { return m_p; }
    void Literal(const char* text) { Literal(text, qsizetype(std::strlen(text))); }
    void Literal(const char* text, qsizetype n)
    {
        std::memcpy(m_p, text, size_t(n));
        m_p += n;
    }
    void String(QStringView text) { m_p = PutJsonString(m_p, text); }
    void Number(double value) { m_p = PutNumber(m_p, value); }
    void Text(QStringView line)
    {
        m_pText = m_p;
        String(line);
        m_nText = m_p - m_pText;
    }
    void TextAgain() { Literal(m_pText, m_nText); }

private:
    char* m_p;
    const char* m_pText = nullptr;
    qsizetype m_nText = 0;
};

// ... or, for a line too long to ask room for at once, piece by piece
// through the buffer, made again for "shown".
class BufferOut
{
public:
    explicit BufferOut(ExportBuffer& out) : m_out(out) {}
    void Literal(const char* text) { Literal(text, qsizetype(std::strlen(text))); }
    void Literal(const char* text, qsizetype n) { m_out.Append(text, n); }
    void String(QStringView text) { AppendJsonString(m_out, text); }
    void Number(double value) { IngredientsJsonLayout::AppendNumber(m_out, value); }
    void Text(QStringView line)
    {
        m_text = line;
        String(line);
    }
    void TextAgain() { String(m_text); }

private:
    ExportBuffer& m_out;
    QStringView m_text;
};

// One line's object: {"text":…,"kind":…,"amount":…,"unit":…,"item":…,
// "comment":…,"scalable":…,"shown":…}; shown null when it is the text.
template <class Out>
void WriteLine(Out& out, bool first, QStringView line, const IngredientLine& read, const QString* shown)
{
    out.Literal(first ? "{\"text\":" : ",{\"text\":");
    out.Text(line);
    out.Literal(KindAndAmount(read.kind, read.hasAmount));
    if (read.hasAmount) {
        out.Number(read.amount.min);
        out.Literal(",\"max\":", 7);
        out.Number(read.amount.max);
        out.Literal("},\"unit\":", 9);
    }
    const QByteArray& unit = UnitAndItem(read.unit);
    out.Literal(unit.constData(), unit.size());
    out.String(read.item);
    out.Literal(",\"comment\":", 11);
    out.String(read.comment);
    out.Literal(read.scalable ? ",\"scalable\":true,\"shown\":" : ",\"scalable\":false,\"shown\":");
    if (shown)
        out.String(*shown);
    else
        out.TextAgain();
    out.Literal("}", 1);
}

} // namespace

IngredientsJsonLayout::IngredientsJsonLayout(const ScaleOptions& options, double servings)
    : m_options(options), m_servings(servings)
{
}

void IngredientsJsonLayout::AppendNumber(ExportBuffer& out, double value)
{
    char* const start = out.Reserve(kNumberRoom);
    out.Advance(PutNumber(start, value) - start);
}

void IngredientsJsonLayout::Write(ExportBuffer& buffer, const QByteArray& book, const Recipe& recipe, bool first)
{
    if (first)
        buffer.AppendLiteral("\n{\"book\":");
    else
        buffer.AppendLiteral(",\n{\"book\":");
    buffer.Append(book.constData(), book.size());
    buffer.AppendLiteral(",\"name\":");
    AppendJsonString(buffer, recipe.m_strName);

    const RecipeServings servings = RecipeServings::Of(recipe);
    buffer.AppendLiteral(",\"servings\":");
    if (servings.IsKnown()) {
        buffer.AppendLiteral("{\"amount\":");
        AppendNumber(buffer, servings.amount);
        buffer.AppendLiteral(",\"text\":");
        AppendJsonString(buffer, servings.text);
        buffer.AppendLiteral("}");
    } else {
        buffer.AppendLiteral("null");
    }

    ScaleOptions options = m_options;
    if (m_servings > 0)
        options.factor = servings.IsKnown() ? m_servings / servings.amount : 1;
    const RecipeScaler scaler(options);

    buffer.AppendLiteral(",\"lines\":[");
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
        // The room for the whole line is asked for once, and the line's
        // JSON made once for "text" and "shown" when they are the same;
        // a huge line goes piece by piece.
        const qsizetype room = JsonStringRoom(line.size()) * 2 + JsonStringRoom(read.item.size())
            + JsonStringRoom(read.comment.size()) + (same ? 0 : JsonStringRoom(shown.text.size())) + 2 * kNumberRoom
            + 256;
        const QString* const shownText = same ? nullptr : &shown.text;
        if (room <= kMaxLineRoom) {
            char* const start = buffer.Reserve(room);
            RoomOut out(start);
            WriteLine(out, firstLine, line, read, shownText);
            buffer.Advance(out.End() - start);
        } else {
            BufferOut out(buffer);
            WriteLine(out, firstLine, line, read, shownText);
        }
        firstLine = false;
    });
    buffer.AppendLiteral("],\"method\":");
    // The times are read from the method as stored, so it is decoded anyway,
    // into the room the ingredients were decoded into.
    const QStringView method = TextOf(recipe.m_strMethod, m_strText);
    if (options.IsIdentity())
        AppendJsonString(buffer, recipe.m_strMethod);
    else
        AppendJsonString(buffer, scaler.Method(method).text);
    // Times never scale: they are read from the method as stored.
    buffer.AppendLiteral(",\"timers\":[");
    bool firstTime = true;
    for (const MethodTime& time : MethodTimes::Find(method)) {
        if (!firstTime)
            buffer.AppendLiteral(",");
        firstTime = false;
        buffer.AppendLiteral("{\"text\":");
        AppendJsonString(buffer, time.In(method));
        buffer.AppendLiteral(",\"seconds\":{\"min\":");
        AppendNumber(buffer, time.minSeconds);
        buffer.AppendLiteral(",\"max\":");
        AppendNumber(buffer, time.maxSeconds);
        buffer.AppendLiteral("}}");
    }
    buffer.AppendLiteral("]}");
    // A huge text's room is not kept for the rest of the collection.
    if (m_strText.capacity() > kMaxLineRoom || m_line.item.capacity() > kMaxLineRoom
        || m_line.comment.capacity() > kMaxLineRoom || m_shown.text.capacity() > kMaxLineRoom) {
        m_strText = QString();
        m_line = IngredientLine();
        m_shown = ShownText();
    }
}
