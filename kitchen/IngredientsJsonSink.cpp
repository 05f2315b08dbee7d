#include "kitchen/IngredientsJsonSink.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonExport.h"
#include "kitchen/IngredientReader.h"
#include "kitchen/MethodTimes.h"
#include "kitchen/RecipeScaler.h"
#include "kitchen/RecipeServings.h"
#include "kitchen/ScaledRecipe.h"
#include "kitchen/Unit.h"
#include "model/Recipe.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// What follows a line's text up to its amount, by its kind.
const char* KindAndAmount(IngredientLine::Kind kind)
{
    switch (kind) {
    case IngredientLine::Ingredient: return ",\"kind\":\"ingredient\",\"amount\":";
    case IngredientLine::Section: return ",\"kind\":\"section\",\"amount\":";
    default: return ",\"kind\":\"note\",\"amount\":";
    }
}

void AppendText(ExportBuffer& out, const char* text)
{
    out.Append(text, qsizetype(std::strlen(text)));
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
    char buffer[32];
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.Append(buffer, end.ptr - buffer);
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

    const RecipeServings servings = RecipeServings::Of(recipe);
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
    m_strText = recipe.m_strIngredients.ToString();
    bool firstLine = true;
    ShownText shown;
    ScaledRecipe::ForEachLine(m_strText, [&](QStringView line, QStringView) {
        const IngredientLine read = IngredientReader::Read(line);
        if (!firstLine)
            m_out.AppendLiteral(",");
        firstLine = false;
        m_out.AppendLiteral("{\"text\":");
        AppendJsonString(m_out, line);
        AppendText(m_out, KindAndAmount(read.kind));
        if (read.hasAmount) {
            m_out.AppendLiteral("{\"min\":");
            AppendNumber(m_out, read.amount.min);
            m_out.AppendLiteral(",\"max\":");
            AppendNumber(m_out, read.amount.max);
            m_out.AppendLiteral("},\"unit\":");
        } else {
            m_out.AppendLiteral("null,\"unit\":");
        }
        if (read.unit) {
            m_out.AppendLiteral("\"");
            AppendText(m_out, read.unit->id);
            m_out.AppendLiteral("\",\"item\":");
        } else {
            m_out.AppendLiteral("null,\"item\":");
        }
        AppendJsonString(m_out, read.item);
        m_out.AppendLiteral(",\"comment\":");
        AppendJsonString(m_out, read.comment);
        AppendText(m_out, read.scalable ? ",\"scalable\":true,\"shown\":" : ",\"scalable\":false,\"shown\":");
        if (options.IsIdentity() || !read.scalable) {
            AppendJsonString(m_out, line);
        } else {
            shown.text.clear();
            shown.marks.clear();
            scaler.AppendLine(line, read, shown);
            AppendJsonString(m_out, shown.text);
        }
        m_out.AppendLiteral("}");
    });
    m_out.AppendLiteral("],\"method\":");
    m_strText = recipe.m_strMethod.ToString();
    if (options.IsIdentity())
        AppendJsonString(m_out, recipe.m_strMethod);
    else
        AppendJsonString(m_out, scaler.Method(m_strText).text);
    // Times never scale: they are read from the method as stored.
    m_out.AppendLiteral(",\"timers\":[");
    bool firstTime = true;
    for (const MethodTime& time : MethodTimes::Find(m_strText)) {
        if (!firstTime)
            m_out.AppendLiteral(",");
        firstTime = false;
        m_out.AppendLiteral("{\"text\":");
        AppendJsonString(m_out, time.In(m_strText));
        m_out.AppendLiteral(",\"seconds\":{\"min\":");
        AppendNumber(m_out, time.minSeconds);
        m_out.AppendLiteral(",\"max\":");
        AppendNumber(m_out, time.maxSeconds);
        m_out.AppendLiteral("}}");
    }
    m_out.AppendLiteral("]}");
    m_out.CountRecipe();
}

void IngredientsJsonSink::Finish()
{
    m_out.AppendLiteral("\n]}\n");
}
