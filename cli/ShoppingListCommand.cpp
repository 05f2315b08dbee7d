/*
 * Adds up the ingredients of chosen recipes into one shopping list and writes it as text or JSON.
 * Run checks the arguments and the files, then streams the collection through a walk whose
 * callback picks recipes by path, works out a scale for each and feeds them to a merge. The list
 * is written only after the whole collection has been read and every requested path was met, so a
 * failure in either returns before any output.
 */
#include "cli/ShoppingListCommand.h"

#include "cli/CliSupport.h"
#include "formats/ExportBuffer.h"
#include "kitchen/RecipeServings.h"
#include "kitchen/ShoppingLayout.h"
#include "kitchen/ShoppingMerge.h"
#include "settings/SettingsStore.h"
#include "shopping/RecipeWalk.h"
#include "storage/CliFiles.h"
#include "storage/DocumentErrors.h"

#include <QCommandLineParser>
#include <QHash>
#include <QIODevice>

namespace {

// The parser takes these names without dashes, while IsInvocation tests this one with them, so a
// new name has to go into both places.
const QString kList = QStringLiteral("shopping-list");
const QString kRecipe = QStringLiteral("recipe");
const QString kServings = QStringLiteral("servings");
const QString kJson = QStringLiteral("json");
const QString kUnits = QStringLiteral("units");

} // namespace

bool ShoppingListCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--shopping-list"));
}

int ShoppingListCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes one shopping list from the recipes of the collection FILE: the same item added up "
                       "across them, grouped, one line per item, as UTF-8 text or JSON."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption listOption(kList, QStringLiteral("The collection the recipes come from."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption recipeOption(
        kRecipe,
        QStringLiteral("A recipe to put on the list, as Book/Chapter/Recipe; may be given again. Without it, every "
                       "recipe of FILE."),
        QStringLiteral("PATH"));
    const QCommandLineOption servingsOption(
        kServings,
        QStringLiteral("Scale each recipe to N servings first; a recipe whose servings are unknown counts as it is."),
        QStringLiteral("N"));
    const QCommandLineOption unitsOption(
        kUnits,
        QStringLiteral("original (the default): the units of the recipes; metric: grams and millilitres, as the "
                       "recipe pane shows them."),
        QStringLiteral("original|metric"));
    const QCommandLineOption jsonOption(kJson, QStringLiteral("Write the list as JSON instead of text."));
    const QCommandLineOption outputOption(QStringLiteral("o"),
                                          QStringLiteral("Write the list to OUT instead of standard output."),
                                          QStringLiteral("OUT"));
    parser.addOptions({helpOption, listOption, recipeOption, servingsOption, unitsOption, jsonOption, outputOption});
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    if (parser.isSet(helpOption)) {
        QString help = parser.helpText();
        help.replace(0, help.indexOf(QLatin1Char('\n')) + 1,
                     QStringLiteral("Usage: tarvel --shopping-list FILE [--recipe PATH]... [--servings N] "
                                    "[--units original|metric] [--json] [-o OUT]\n"));
        out.write(help.toLocal8Bit());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return UsageError(err, QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()),
                          parser);
    if (parser.values(listOption).size() > 1)
        return UsageError(err, QStringLiteral("--shopping-list given more than once"), parser);
    if (parser.values(servingsOption).size() > 1)
        return UsageError(err, QStringLiteral("--servings given more than once"), parser);
    if (parser.values(outputOption).size() > 1)
        return UsageError(err, QStringLiteral("-o given more than once"), parser);
    if (parser.values(unitsOption).size() > 1)
        return UsageError(err, QStringLiteral("--units given more than once"), parser);
    const QString units = parser.value(unitsOption);
    if (parser.isSet(unitsOption) && units != QLatin1String("original") && units != QLatin1String("metric"))
        return UsageError(err, QStringLiteral("--units takes original or metric, not %1").arg(units), parser);
    const QString input = parser.value(listOption);
    const QString output = parser.value(outputOption);
    if (input.isEmpty())
        return UsageError(err, QStringLiteral("FILE is an empty file name"), parser);
    if (parser.isSet(outputOption) && output.isEmpty())
        return UsageError(err, QStringLiteral("-o takes a file name, not an empty one"), parser);
    // 0 means that no scaling was asked for; the callback below scales only above it.
    double servings = 0;
    if (parser.isSet(servingsOption)) {
        servings = PositiveNumber(parser.value(servingsOption));
        // A refused number comes back as 0. Letting it through would quietly write an unscaled
        // list.
        if (!servings)
            return UsageError(err, QStringLiteral("--servings takes a number above 0, not %1")
                                       .arg(parser.value(servingsOption)),
                              parser);
    }
    // An empty list stands for every recipe of the collection.
    const QStringList wanted = parser.values(recipeOption);
    for (const QString& path : wanted)
        if (path.isEmpty())
            return UsageError(err, QStringLiteral("--recipe takes a path, not an empty one"), parser);
    // Without this check the list could take the place of the collection it was made from.
    if (!output.isEmpty() && CliFiles::SameFile(output, input))
        return UsageError(err, QStringLiteral("%1 is the collection file; write to another file").arg(output), parser);
    // output is empty when the list goes to standard output, so this check has to let an empty
    // name pass.
    if (!RegularFilesOrSay(err, {input, output}))
        return 1;
    // Found out now rather than after the whole collection has been read and merged.
    if (output.isEmpty() && !out.isOpen()) {
        Say(err, QStringLiteral("Standard output is closed."));
        return 1;
    }

    // How often each path was asked for; the first recipe at a path is the one.
    QHash<QString, int> times;
    // operator[] starts a new path at 0, so the same --recipe given twice ends at 2.
    for (const QString& path : wanted)
        ++times[path];
    // Does two jobs: during the walk it keeps a second recipe at the same path off the list, and
    // after it shows which requested paths were never met.
    QHash<QString, bool> found;
    ShoppingMerge merge(GlassMillilitres(), units == QLatin1String("metric"));
    RecipeWalk walk([&](const QStringList& names, const Recipe& recipe) {
        // Looked up as exact text, so a --recipe value has to match what PathText makes of the
        // names, upper and lower case included.
        const QString path = RecipeWalk::PathText(names);
        int count = 1;
        // Without --recipe this block is passed over, so recipes that share a path are all added,
        // once each.
        if (!wanted.isEmpty()) {
            const auto it = times.constFind(path);
            if (it == times.constEnd() || found.contains(path))
                return;
            found.insert(path, true);
            count = *it;
        }
        double factor = 1;
        if (servings > 0) {
            const RecipeServings own = RecipeServings::Of(recipe);
            // With --servings 6, a recipe for 4 gets the factor 1.5. Unknown servings leave it at
            // 1 and are kept out of the division.
            if (own.IsKnown())
                factor = servings / own.amount;
        }
        const QString ingredients = recipe.m_strIngredients.ToString();
        // A path asked for twice is added twice at the same factor, so its amounts count double.
        for (int i = 0; i < count; ++i)
            merge.AddRecipe(path, ingredients, factor);
    });
    try {
        StreamCollection(input, walk);
    } catch (const InputReadFailure& failure) {
        // InputReadFailure carries the error that stopped the read, and that cause is what gets
        // described. The handler below takes any other exception through current_exception, which
        // holds it only while a handler runs.
        Say(err, DescribeOpenFailure(failure.cause));
        return 1;
    } catch (...) {
        Say(err, DescribeOpenFailure(std::current_exception()));
        return 1;
    }
    // The first path not met, in the order given, ends the command. The recipes that were found
    // are not written as a shorter list.
    for (const QString& path : wanted) {
        if (!found.contains(path)) {
            Say(err, QStringLiteral("%1 has no recipe \"%2\".").arg(input, path));
            return 1;
        }
    }

    // Taken after the stream has ended, because the callback adds to merge for as long as it runs.
    const std::vector<ShoppingMerge::Group> groups = merge.Groups();
    const bool json = parser.isSet(jsonOption);
    // The callback writes to whatever device it is given, so the same code serves standard output
    // and OUT.
    return WriteOutputOrSay(out, output, err, [&](QIODevice& device, const QString& name) {
        ExportBuffer buffer(device, name);
        if (json) {
            ShoppingLayout::Json(buffer, groups);
        } else {
            // Text gives one whole string, unlike Json, which fills buffer itself. It is turned
            // into UTF-8 before it is measured, so that size() counts bytes and not characters.
            const QByteArray text = ShoppingLayout::Text(groups).toUtf8();
            buffer.Append(text.constData(), text.size());
        }
        // Last in both branches, so that nothing of the list is left behind in buffer.
        buffer.Flush();
    });
}
