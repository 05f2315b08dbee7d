#include "recipeview/RecipeRendering.h"

#include "kitchen/RecipeFacts.h"
#include "kitchen/ScaledRecipe.h"
#include "model/RcpBook.h"
#include "model/Recipe.h"

#include <QUrl>

static const QString kSeparator = QStringLiteral("\r\n\r\n");

namespace {

// A source that is a web address the pane may open: http or https only.
bool IsWebAddress(const QString& source)
{
    const QUrl url(source.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// One line's text, made single: a break inside a field would start a paragraph.
QString OneLine(const QString& text)
{
    return text.simplified();
}

} // namespace

QString RecipeRendering::UpperCaseName(const QString& name)
{
    QString upper = name;
    const qsizetype n = upper.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = upper.at(i);
        if (c.isHighSurrogate() && i + 1 < n && upper.at(i + 1).isLowSurrogate()) {
            const char32_t cap = QChar::toUpper(QChar::surrogateToUcs4(c, upper.at(i + 1)));
            // A capital outside the basic plane keeps the pair a pair.
            if (QChar::requiresSurrogates(cap)) {
                upper[i] = QChar(QChar::highSurrogate(cap));
                upper[i + 1] = QChar(QChar::lowSurrogate(cap));
            }
            ++i;
            continue;
        }
        // The micro sign is a unit ("5 µg"); its Greek capital would read as M.
        if (c == QChar(0x00B5))
            continue;
        // QChar's simple mapping is one character to one (QString::toUpper
        // would turn "ß" into "SS" and shift every later position).
        upper[i] = c.toUpper();
    }
    return upper;
}

RecipeRendering RecipeRendering::Build(const Recipe& recipe, const ScaleOptions& scale,
                                       const ScaledRecipe::LinkFollower& follow)
{
    RecipeRendering r;
    QString& text = r.m_strText;
    text.reserve(recipe.m_strName.size() + recipe.m_strIngredients.size() + recipe.m_strMethod.size()
                 + recipe.m_strNotes.size() + 3 * kSeparator.size());
    QString ingredients = recipe.m_strIngredients;
    QString method = recipe.m_strMethod;
    std::vector<IngredientLine::Span> ingredientMarks;
    std::vector<IngredientLine::Span> methodMarks;
    if (!scale.IsIdentity() || follow) {
        ScaledRecipe scaled = ScaledRecipe::Build(recipe, scale, follow);
        ingredients = std::move(scaled.m_ingredients.text);
        method = std::move(scaled.m_method.text);
        ingredientMarks = std::move(scaled.m_ingredients.marks);
        methodMarks = std::move(scaled.m_method.marks);
        r.m_unsure = std::move(scaled.m_unsure);
    }

    text = UpperCaseName(recipe.m_strName);
    if (!recipe.m_strName.isEmpty())
        text += kSeparator;
    const qsizetype e1 = text.size() - 1;

    // The details go after the name, as their own paragraphs.
    qsizetype e1d = e1;
    if (const RcpRecipeExtras* extras = recipe.GetExtras()) {
        QStringList lines;
        QStringList tags;
        for (const QString& tag : extras->m_tags)
            if (!OneLine(tag).isEmpty())
                tags << OneLine(tag);
        if (!tags.isEmpty())
            lines << QStringLiteral("Метки: ") + tags.join(QStringLiteral(", "));
        const QStringList facts = RecipeFacts::Pieces(*extras);
        if (!facts.isEmpty())
            lines << facts.join(QStringLiteral(" · "));
        const QString source = OneLine(extras->m_strSource);
        qsizetype sourceAt = -1;
        if (!source.isEmpty()) {
            const QString label = QStringLiteral("Источник: ");
            qsizetype before = 0;
            for (const QString& line : lines)
                before += line.size() + 2;
            sourceAt = text.size() + before + label.size();
            lines << label + source;
        }
        if (!lines.isEmpty()) {
            const qsizetype first = e1 + 1;
            text += lines.join(QStringLiteral("\r\n"));
            text += kSeparator;
            e1d = text.size() - 1;
            r.m_details = Range{first, e1d};
            if (sourceAt >= 0 && IsWebAddress(source)) {
                r.m_link = Range{sourceAt, sourceAt + source.size()};
                r.m_strLink = source;
            }
        }
    }

    // An empty section starts and ends where the previous one ended, so its
    // format covers nothing; a non-empty one starts right after that end.
    const qsizetype ingredientsAt = text.size();
    text += ingredients;
    qsizetype s2 = e1d;
    if (!ingredients.isEmpty()) {
        text += kSeparator;
        s2 = e1d + 1;
    }
    const qsizetype e2 = text.size() - 1;

    const qsizetype methodAt = text.size();
    text += method;
    qsizetype s3 = e2;
    if (!method.isEmpty()) {
        text += kSeparator;
        s3 = e2 + 1;
    }
    const qsizetype e3 = text.size() - 1;

    text += recipe.m_strNotes;
    const qsizetype s4 = recipe.m_strNotes.isEmpty() ? e3 : e3 + 1;
    const qsizetype n = text.size();

    // Each range stops one short of its separator's end, so the blank line
    // after a section takes the section's height.
    r.m_ranges = {Range{0, e1}, Range{s2, e2}, Range{s3, e3}, Range{s4, n}};
    for (const IngredientLine::Span& mark : ingredientMarks)
        r.m_marks.push_back(Range{ingredientsAt + mark.first, ingredientsAt + mark.end});
    for (const IngredientLine::Span& mark : methodMarks)
        r.m_marks.push_back(Range{methodAt + mark.first, methodAt + mark.end});
    return r;
}

RecipeRendering RecipeRendering::BuildBook(const RcpBook& book)
{
    RecipeRendering r;
    QString& text = r.m_strText;
    text = UpperCaseName(book.m_strName);
    if (!book.m_strName.isEmpty())
        text += kSeparator;
    r.m_ranges[Name] = Range{0, text.size() - 1};
    if (const RcpBookExtras* extras = book.GetExtras(); extras && !extras->m_strDescription.isEmpty()) {
        const qsizetype s4 = text.size();
        text += extras->m_strDescription;
        r.m_ranges[Notes] = Range{s4, text.size()};
    }
    return r;
}
