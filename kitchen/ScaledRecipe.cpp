/*
 * Turns stored ingredient lines into shown ones: a line is read by IngredientReader, then written
 * by RecipeScaler into the result's ShownText, while the method goes through the scaler as one
 * text. Given a LinkFollower, the second Build hands that same output to LinkExpansion after each
 * line, whose AfterLine and Lines call each other to write linked recipes below the line that
 * names them. A line and its break must therefore be out before its links are followed.
 */
#include "kitchen/ScaledRecipe.h"

#include "kitchen/IngredientReader.h"
#include "kitchen/RecipeServings.h"
#include "model/Recipe.h"
#include "model/RecipeLinks.h"

#include <algorithm>

ScaledRecipe ScaledRecipe::Build(QStringView ingredients, QStringView method, const ScaleOptions& options)
{
    ScaledRecipe r;
    const RecipeScaler scaler(options);
    r.m_ingredients.text.reserve(ingredients.size() + 16);
    IngredientLine read;
    ForEachLine(ingredients, [&](QStringView line, QStringView lineBreak) {
        IngredientReader::Read(line, read);
        if (read.kind == IngredientLine::Ingredient && !read.understood)
            r.m_unsure.append(line.toString());
        scaler.AppendLine(line, read, r.m_ingredients);
        r.m_ingredients.text += lineBreak;
    });
    r.m_method = scaler.Method(method);
    return r;
}

QStringList ScaledRecipe::UnsureLines(QStringView ingredients)
{
    QStringList unsure;
    IngredientLine read;
    ForEachLine(ingredients, [&](QStringView line, QStringView) {
        IngredientReader::Read(line, read);
        if (read.kind == IngredientLine::Ingredient && !read.understood)
            unsure.append(line.toString());
    });
    return unsure;
}

namespace {

const QString kLinkedIndent = QStringLiteral("    ");

// One expansion serves a whole Build: follow and out are borrowed and must outlive it, and
// linesLeft is one budget shared by the links of every line.
struct LinkExpansion {
    const ScaledRecipe::LinkFollower& follow;
    ShownText& out;
    // The recipes open now, outermost first. Build seeds it with the shown recipe, so a link back
    // to that one is refused too.
    std::vector<const Recipe*> chain;
    int linesLeft = ScaledRecipe::kMaxLinkedLines;

    // The scale of the recipe a line links to.
    static ScaleOptions ScaleFor(const IngredientLine& read, const ScaleOptions& outer, const Recipe& linked)
    {
        ScaleOptions options = outer;
        // !(min > 0) turns away zero, negative and NaN amounts alike.
        if (!read.hasAmount || read.unit || !(read.amount.min > 0))
            return options;
        const double wanted = read.amount.min * outer.factor;
        const RecipeServings servings = RecipeServings::Of(linked);
        // 2 of a recipe for 4, shown at ×1.5: wanted is 3 and the factor 0.75; without known
        // servings it is 3. A range counts by its lower end.
        options.factor = servings.IsKnown() ? wanted / servings.amount : wanted;
        return options;
    }

    // The lines of the recipe the line links to, if any, after it.
    void AfterLine(QStringView line, const IngredientLine& read, const ScaleOptions& outer)
    {
        // chain includes the shown recipe, so its own lines see size 1 and eight levels can open
        // below them.
        if (int(chain.size()) > ScaledRecipe::kMaxLinkDepth || linesLeft <= 0)
            return;
        const std::vector<RecipeLinks::Link> links = RecipeLinks::Find(line);
        if (links.empty())
            return;
        const Recipe* linked = follow(links.front().target);
        // Compared by address: the follower has to give the same pointer for the same recipe.
        if (!linked || std::find(chain.begin(), chain.end(), linked) != chain.end())
            return;
        if (!out.text.isEmpty() && !out.text.endsWith(u'\n') && !out.text.endsWith(u'\r'))
            out.text += QStringLiteral("\r\n");
        Lines(*linked, ScaleFor(read, outer, *linked));
    }

    void Lines(const Recipe& recipe, const ScaleOptions& options)
    {
        chain.push_back(&recipe);
        const RecipeScaler scaler(options);
        const QString ingredients = recipe.m_strIngredients.ToString();
        const int depth = int(chain.size()) - 1;
        ScaledRecipe::ForEachLine(ingredients, [&](QStringView line, QStringView) {
            // Blank lines are dropped and cost nothing from linesLeft; at zero the remaining lines
            // are walked but not written.
            if (line.trimmed().isEmpty() || linesLeft <= 0)
                return;
            --linesLeft;
            const IngredientLine read = IngredientReader::Read(line);
            for (int i = 0; i < depth; ++i)
                out.text += kLinkedIndent;
            scaler.AppendLine(line, read, out);
            out.text += QStringLiteral("\r\n");
            AfterLine(line, read, options);
        });
        // Closed again, so that a later line may link to the same recipe.
        chain.pop_back();
    }
};

} // namespace

ScaledRecipe ScaledRecipe::Build(const Recipe& recipe, const ScaleOptions& options, const LinkFollower& follow)
{
    const QString ingredients = recipe.m_strIngredients.ToString();
    const QString method = recipe.m_strMethod.ToString();
    if (!follow)
        return Build(ingredients, method, options);
    ScaledRecipe r;
    const RecipeScaler scaler(options);
    LinkExpansion expansion{follow, r.m_ingredients, {&recipe}};
    ForEachLine(ingredients, [&](QStringView line, QStringView lineBreak) {
        const IngredientLine read = IngredientReader::Read(line);
        // Only the recipe's own lines are reported as unsure; those of linked recipes are not.
        if (read.kind == IngredientLine::Ingredient && !read.understood)
            r.m_unsure.append(line.toString());
        scaler.AppendLine(line, read, r.m_ingredients);
        r.m_ingredients.text += lineBreak;
        expansion.AfterLine(line, read, options);
    });
    // The last line added ends where the stored text ended.
    if (!ingredients.endsWith(u'\n') && !ingredients.endsWith(u'\r') && r.m_ingredients.text.endsWith(QStringLiteral("\r\n"))
        && r.m_ingredients.text.size() > ingredients.size())
        r.m_ingredients.text.chop(2);
    r.m_method = scaler.Method(method);
    return r;
}
