// Any text read as a recipe's ingredients and method (UTF-8, or, when the
// first byte is odd, raw UTF-16 units with lone halves of pairs and all):
// every line reads the same into a fresh line and into one kept from the
// line before, its spans lie within it and its amount is a number; at
// factor 1 every line and the method show exactly as stored; scaled by the
// factor the first byte picks, a line keeps all but its amount and unit (or
// all of it, the factor after it) and grows by a few characters at most; and
// the JSON of --ingredients parses back to the lines as stored and as shown.

#include "formats/ExportBuffer.h"
#include "kitchen/IngredientReader.h"
#include "kitchen/IngredientsJsonSink.h"
#include "kitchen/RecipeScaler.h"
#include "kitchen/ScaledRecipe.h"
#include "model/Recipe.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool SpanWithin(IngredientLine::Span span, qsizetype size)
{
    return (span.first == -1 && span.end == -1) || (span.first >= 0 && span.first <= span.end && span.end <= size);
}

bool Same(const IngredientLine& a, const IngredientLine& b)
{
    return a.kind == b.kind && a.hasAmount == b.hasAmount && a.amount.min == b.amount.min
        && a.amount.max == b.amount.max && a.amount.notation == b.amount.notation && a.amount.point == b.amount.point
        && a.unit == b.unit && a.item == b.item && a.comment == b.comment && a.scalable == b.scalable
        && a.understood == b.understood && a.amountSpan.first == b.amountSpan.first
        && a.amountSpan.end == b.amountSpan.end && a.unitSpan.first == b.unitSpan.first
        && a.unitSpan.end == b.unitSpan.end && a.language == b.language;
}

// A JSON string as the parser gives it back, against the text it was made
// of; the parser drops a U+FEFF at the start of a string.
void CheckText(const QJsonValue& parsed, QStringView text)
{
    const QString back = parsed.toString();
    Check(back == text || (text.startsWith(QChar(0xFEFF)) && back == text.mid(1)));
}

QByteArray IngredientsJson(const QString& text, const ScaleOptions& options)
{
    Recipe recipe;
    recipe.m_strName = QStringLiteral("r");
    recipe.m_strIngredients = text;
    recipe.m_strMethod = text;
    recipe.m_strNotes = text;
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    ExportBuffer out(device);
    IngredientsJsonSink sink(out, options);
    sink.Start();
    sink.AddRecipe(recipe);
    sink.Finish();
    out.Flush();
    return device.data();
}

constexpr double kFactors[] = {2, 0.5, 1.0 / 3, 1.5, 3, 1e-9, 1e6, 7.25};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t how = data[0];
    QString text;
    if (how & 1) {
        for (size_t i = 1; i + 1 < size; i += 2)
            text += QChar(char16_t(data[i] | data[i + 1] << 8));
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    }
    ScaleOptions scaled;
    scaled.factor = kFactors[how >> 1 & 7];
    scaled.metric = how & 16;
    scaled.glassMillilitres = how & 32 ? 250 : 200;
    const RecipeScaler same{ScaleOptions()};
    const RecipeScaler scaler(scaled);

    IngredientLine kept;
    std::vector<QString> lines;
    ScaledRecipe::ForEachLine(text, [&](QStringView line, QStringView) {
        lines.push_back(line.toString());
        const IngredientLine read = IngredientReader::Read(line);
        IngredientReader::Read(line, kept);
        Check(Same(read, kept));
        Check(SpanWithin(read.amountSpan, line.size()) && SpanWithin(read.unitSpan, line.size()));
        Check(!read.hasAmount || !read.amountSpan.isEmpty());
        Check(std::isfinite(read.amount.min) && std::isfinite(read.amount.max) && read.amount.min >= 0
              && read.amount.min <= read.amount.max);

        const ShownText asStored = same.Line(line, read);
        Check(asStored.text == line && asStored.marks.empty());

        const ShownText shown = scaler.Line(line, read);
        Check(shown.text.size() <= line.size() + 64);
        for (const IngredientLine::Span& mark : shown.marks)
            Check(!mark.isEmpty() && SpanWithin(mark, shown.text.size()));
        // A line shows as written, with its amount and unit replaced, or
        // with the factor after it.
        const bool withFactor = shown.text.startsWith(line) && shown.text.mid(line.size()).startsWith(u" ×");
        if (!read.scalable) {
            Check(shown.text == line);
        } else if (shown.text != line && !withFactor) {
            const qsizetype end = std::max(read.amountSpan.end, read.unitSpan.end);
            Check(shown.text.startsWith(line.left(std::min(read.amountSpan.first, read.unitSpan.isEmpty()
                                                                                       ? read.amountSpan.first
                                                                                       : read.unitSpan.first))));
            Check(shown.text.endsWith(line.mid(end)));
        }
    });

    const ScaledRecipe asStored = ScaledRecipe::Build(text, text, ScaleOptions());
    Check(asStored.m_ingredients.text == text && asStored.m_method.text == text);
    const ScaledRecipe shown = ScaledRecipe::Build(text, text, scaled);
    Check(shown.m_ingredients.text.size() <= text.size() + 64 * qsizetype(lines.size() + 1));
    Check(shown.m_method.text.size() <= 8 * text.size() + 64);

    // The JSON parser refuses lone halves of pairs, which the export writes
    // as escapes; such texts are left to the checks above.
    if (!QStringView(text).isValidUtf16())
        return 0;
    for (const ScaleOptions& options : {ScaleOptions(), scaled}) {
        const QJsonObject recipe =
            QJsonDocument::fromJson(IngredientsJson(text, options)).object().value("recipes").toArray().at(0).toObject();
        const QJsonArray json = recipe.value("lines").toArray();
        Check(json.size() == qsizetype(lines.size()));
        const RecipeScaler lineScaler(options);
        CheckText(recipe.value("method"), lineScaler.Method(text).text);
        for (qsizetype i = 0; i < json.size(); ++i) {
            const QJsonObject line = json.at(i).toObject();
            CheckText(line.value("text"), lines[size_t(i)]);
            const IngredientLine read = IngredientReader::Read(lines[size_t(i)]);
            CheckText(line.value("shown"), lineScaler.Line(lines[size_t(i)], read).text);
            CheckText(line.value("item"), read.item);
            CheckText(line.value("comment"), read.comment);
        }
    }
    return 0;
}
