/*
 * Rewrites the quantities inside recipe text by a factor, optionally in metric units, and records
 * which stretches of the output changed. An ingredient line arrives already parsed, while a method
 * is scanned here for amounts followed by a unit. Both paths hand their spans to AppendQuantity,
 * which gets the new value from Scale, formats it and appends number and unit. Text around those
 * spans is copied through unmarked. The options are corrected once in the constructor and then
 * just read, so the calls do not depend on each other's order.
 */
#include "kitchen/RecipeScaler.h"

#include "kitchen/AmountFormat.h"
#include "kitchen/AmountReader.h"
#include "kitchen/Density.h"
#include "kitchen/Unit.h"
#include "kitchen/TextChars.h"

#include <cmath>

namespace {

// Marks are offsets into out.text with the end not included, taken from its current length, so
// they stay right when out already holds earlier lines. Empty text gets no mark.
void Append(ShownText& out, QStringView text, bool mark)
{
    const qsizetype first = out.text.size();
    out.text += text;
    if (mark && !text.isEmpty())
        out.marks.push_back({first, out.text.size()});
}

// Looks past spaces at one character: a percent or degree sign there means the number before it is
// not a quantity to scale.
bool IsMeasureOfSomethingElse(QStringView text, qsizetype i)
{
    while (i < text.size() && TextChars::IsSpace(text[i]))
        ++i;
    return i < text.size()
        && (text[i] == u'%' || text[i] == QChar(0x00B0) || text[i] == QChar(0x2103) || text[i] == QChar(0x2109));
}

// A factor as the servings strip writes it: "2", "½", "1½", or "1,2".
QString FactorText(double factor)
{
    // Glyphs are used just when rounding to them leaves the factor unchanged; otherwise it gets
    // three significant digits, so 1.234 reads "1,23".
    const Amount glyphs{factor, factor, Amount::Glyphs, u','};
    if (std::fabs(AmountFormat::Rounded(factor, nullptr, glyphs) - factor) < 1e-9)
        return AmountFormat::Format(factor, nullptr, glyphs);
    return QString::number(factor, 'g', 3).replace(u'.', u',');
}

} // namespace

RecipeScaler::RecipeScaler(const ScaleOptions& options) : m_options(options)
{
    // Written as a negated test so that NaN is caught too; a factor of 1 leaves amounts unscaled.
    if (!(m_options.factor > 0) || m_options.factor > 1e6)
        m_options.factor = 1;
    if (m_options.glassMillilitres <= 0)
        m_options.glassMillilitres = Unit::kGlassMillilitres;
}

RecipeScaler::Quantity RecipeScaler::Scale(const Amount& amount, const Unit* unit, QStringView item) const
{
    Quantity q;
    q.amount = amount;
    q.amount.min = amount.min * m_options.factor;
    q.amount.max = amount.max * m_options.factor;
    q.unit = unit;
    if (!m_options.metric || !unit || unit->kind == Unit::Count)
        return q;
    // Metric units stay as written unless scaling moved them past a kilo.
    if (unit->metric && m_options.factor == 1)
        return q;
    // Works in grams or millilitres, with the user's own glass size in place of the table's.
    double toBase = unit->toBase;
    if (QLatin1String(unit->id) == QLatin1String("glass"))
        toBase = m_options.glassMillilitres;
    double low = q.amount.min * toBase;
    double high = q.amount.max * toBase;
    bool mass = unit->kind == Unit::Mass;
    // A volume becomes a weight when the item has a known density and is not a liquid: 250 ml at
    // 0.6 g/ml gives 150 g. Other volumes stay volumes.
    if (!mass) {
        const Density::Entry density = Density::Of(item);
        if (density && !density.liquid) {
            low *= density.gramsPerMl;
            high *= density.gramsPerMl;
            mass = true;
        }
    }
    const Unit* target = nullptr;
    if (mass) {
        // The upper end picks the unit for the whole range, so 800 to 1200 g becomes 0.8 to 1.2 kg
        // rather than mixing two units.
        target = Unit::ById(high >= 1000 ? u"kg" : u"g");
    } else {
        target = Unit::ById(high >= 1000 ? u"l" : u"ml");
    }
    q.amount.min = low / target->toBase;
    q.amount.max = high / target->toBase;
    q.amount.notation = Amount::Decimals;
    q.amount.point = amount.notation == Amount::Decimals ? amount.point : QChar(u',');
    // Compares pointers, not ids: the quantity counts as unconverted only if the caller's unit is
    // the very object ById returned.
    q.converted = target != unit;
    q.unit = target;
    return q;
}

void RecipeScaler::AppendQuantity(QStringView text, IngredientLine::Span amountSpan, IngredientLine::Span unitSpan,
                                  const Amount& written, const Unit* unit, QStringView item,
                                  UnitWords::Language language, ShownText& out) const
{
    const Quantity q = Scale(written, unit, item);
    // An unconverted amount keeps the notation it was written in; a converted one takes the
    // decimals Scale chose.
    const Amount& shownAs = q.converted ? q.amount : written;
    QString number = AmountFormat::FormatRange(q.amount, q.unit, shownAs);
    // The unit word must agree with the number the reader sees, so the upper end is rounded the
    // same way as for display.
    const double agreeWith = AmountFormat::Rounded(q.amount.max, q.unit, shownAs);
    const bool hasUnit = !unitSpan.isEmpty();
    // "пол-лимона", "полстакана": a number needs a space after it.
    if (written.notation == Amount::Words) {
        const QStringView wordText = text.mid(amountSpan.first, amountSpan.end - amountSpan.first);
        const bool fused = hasUnit && unitSpan.first == amountSpan.end;
        if (fused || (!wordText.isEmpty() && !TextChars::IsLetter(wordText.back())))
            number += u' ';
    }
    if (q.converted && hasUnit) {
        const QStringView gap = text.mid(amountSpan.end, unitSpan.first - amountSpan.end);
        const QString word = UnitWords::MetricWord(*q.unit, language);
        // With only blanks between them, number and unit become one marked stretch joined by a
        // single space. Any other text in the gap is kept, unmarked, between two marks.
        if (gap.trimmed().isEmpty()) {
            Append(out, QString(number.trimmed() + u' ' + word), true);
        } else {
            Append(out, number, true);
            Append(out, gap, false);
            Append(out, word, true);
        }
        return;
    }
    const QStringView writtenNumber = text.mid(amountSpan.first, amountSpan.end - amountSpan.first);
    Append(out, number, number != writtenNumber);
    if (!hasUnit)
        return;
    Append(out, text.mid(amountSpan.end, unitSpan.first - amountSpan.end), false);
    const QStringView unitText = text.mid(unitSpan.first, unitSpan.end - unitSpan.first);
    const QString agreed = UnitWords::Agree(unitText, agreeWith);
    Append(out, agreed, agreed != unitText);
}

bool RecipeScaler::KeepsAmountWord(const IngredientLine& read) const
{
    // After "пол", "половина" or "полтора" the item is in the genitive
    // singular, as it is after 2 to 4 ("2 лимона") or a fraction ("1½
    // лимона"), but not after 1 or 5 ("1 лимон", "5 лимонов").
    if (read.amount.notation != Amount::Words || !read.unitSpan.isEmpty())
        return false;
    // Without a unit Scale just multiplies. "пол" doubled gives 1, which needs another form of the
    // item, so the word is kept; four times as many gives 2, which fits the genitive singular
    // already there.
    const double value = Scale(read.amount, nullptr, read.item).amount.max;
    const UnitWords::Agreement agreement = UnitWords::RussianAgreement(AmountFormat::Rounded(value, nullptr, read.amount));
    return agreement == UnitWords::One || agreement == UnitWords::Many;
}

void RecipeScaler::AppendLine(QStringView text, const IngredientLine& read, ShownText& out) const
{
    if (!read.scalable || m_options.IsIdentity() || read.amountSpan.isEmpty()) {
        out.text += text;
        return;
    }
    IngredientLine::Span amount = read.amountSpan;
    IngredientLine::Span unit = read.unitSpan;
    // The unit stands before or after the amount; the text between and
    // around them stays.
    const qsizetype end = unit.isEmpty() ? amount.end : std::max(amount.end, unit.end);
    // AppendQuantity copies the text from the amount's end to the unit's start, so the amount has
    // to come first.
    if (!unit.isEmpty() && unit.first < amount.first) {
        // "щепотка" before an amount does not occur; keep such a line as it is.
        out.text += text;
        return;
    }
    const QStringView item = read.item;
    if (KeepsAmountWord(read)) {
        // "пол-лимона" for twice as many: "1 лимона" would be wrong and
        // "1 лимон" a guess at the word's other form; the line stays as
        // written, with the factor after it.
        out.text += text;
        Append(out, QStringLiteral(" ×") + FactorText(m_options.factor), true);
        return;
    }
    out.text += text.left(amount.first);
    AppendQuantity(text, amount, unit, read.amount, read.unit, item, read.language, out);
    out.text += text.mid(end);
}

ShownText RecipeScaler::Line(QStringView text, const IngredientLine& read) const
{
    ShownText out;
    AppendLine(text, read, out);
    return out;
}

ShownText RecipeScaler::Method(QStringView method) const
{
    ShownText out;
    if (m_options.IsIdentity()) {
        out.text = method.toString();
        return out;
    }
    out.text.reserve(method.size() + 16);
    // Everything before this index is already in out; text passed over is copied in one go before
    // the next replacement or at the end.
    qsizetype copied = 0;
    const qsizetype n = method.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = method[i];
        // Besides number characters, the letter "п" can open an amount written as a word, such as
        // "полстакана".
        if (!(AmountReader::IsNumberChar(c) || c == u'п' || c == u'П'))
            continue;
        const AmountReader::Result found = AmountReader::At(method, i);
        if (!found) {
            // Skips the rest of the word, so that a digit or "п" further inside it is not tried as
            // a new amount.
            while (i + 1 < n && TextChars::IsLetterOrNumber(method[i + 1]))
                ++i;
            continue;
        }
        const qsizetype after = i + found.length;
        if (IsMeasureOfSomethingElse(method, after)) {
            i = after - 1;
            continue;
        }
        // In "полстакана" the unit starts right where the amount word ends, and the unit lookup is
        // told so.
        const bool joined = found.amount.notation == Amount::Words && after < n && TextChars::IsLetter(method[after]);
        qsizetype k = after;
        while (!joined && k < n && method[k] == u' ')
            ++k;
        const UnitWords::Match unit = UnitWords::At(method, k, false, joined);
        if (!unit) {
            // A number with no unit of measure stays as written; the scan resumes right after it.
            i = after - 1;
            continue;
        }
        out.text += method.mid(copied, i - copied);
        const qsizetype unitEnd = k + unit.length;
        // The 40 characters after the unit stand in for the item name, which Scale needs to look
        // up a density.
        AppendQuantity(method, {i, after}, {k, unitEnd}, found.amount, unit.unit, method.mid(unitEnd, 40),
                       unit.language, out);
        copied = unitEnd;
        i = unitEnd - 1;
    }
    // When nothing was replaced, copied is still 0 and this appends the whole method unchanged.
    out.text += method.mid(copied);
    return out;
}
