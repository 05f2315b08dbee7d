/*
 * Writes the ingredient lines of a collection's recipes as JSON, scaled and converted on request.
 * Run has no reading loop of its own: it gives CollectionExportCommand one callback that sets up
 * the sink and pulls the collection through it, and another that checks the options. The first
 * uses the numbers and units without testing them again, so it relies on the second having
 * accepted them.
 */
#include "cli/IngredientsCommand.h"

#include "cli/CliSupport.h"
#include "cli/CollectionExportCommand.h"
#include "formats/ExportBuffer.h"
#include "kitchen/IngredientsJsonSink.h"
#include "settings/SettingsStore.h"
#include "storage/HeapGrowth.h"

#include <QCommandLineParser>

namespace {

// Shared by the option definitions and both callbacks, so a lookup by name matches the option that
// was added.
const QString kFactor = QStringLiteral("factor");
const QString kServings = QStringLiteral("servings");
const QString kUnits = QStringLiteral("units");

} // namespace

bool IngredientsCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--ingredients"));
}

int IngredientsCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    CollectionExportCommand command(
        QStringLiteral("ingredients"),
        QStringLiteral("Writes what Tarvel reads in the ingredient lines of every recipe of the collection FILE, and "
                       "the lines and method as the recipe pane shows them, as UTF-8 JSON."),
        QStringLiteral("tarvel --ingredients FILE [--factor F | --servings N] [--units original|metric] [-o OUT]"),
        [](const CollectionExportCommand::Source& read, QIODevice& device, const QString& name,
           const QCommandLineParser& parser) {
            ScaleOptions options;
            if (parser.isSet(kFactor))
                options.factor = PositiveNumber(parser.value(kFactor));
            // Without --units the value is empty and so not "metric", which makes the recipe's own
            // units the default.
            options.metric = parser.value(kUnits) == QLatin1String("metric");
            options.glassMillilitres = GlassMillilitres();
            // 0 stands for no target here. It cannot be mistaken for a request, as --servings has
            // to be above 0.
            const double servings = parser.isSet(kServings) ? PositiveNumber(parser.value(kServings)) : 0;
            ExportBuffer buffer(device, name);
            // The recipes are laid out on worker threads, each allocating
            // from a heap of its own: nothing they make outlives the command.
            const int workers = IngredientsJsonSink::WorkersForMachine();
            // Done ahead of the sink, so the setting is in place before a worker can run.
            HeapGrowth::AllowThreadHeaps(workers);
            IngredientsJsonSink sink(buffer, options, servings, workers);
            // read feeds the recipes into the sink and so belongs between Start and Finish. Flush
            // comes last, when the sink has nothing more to add to buffer.
            sink.Start();
            read(sink);
            sink.Finish();
            buffer.Flush();
        });
    command.AddOptions(
        {QCommandLineOption(kFactor, QStringLiteral("Show every amount times F (2, 0.5, 1,5)."), QStringLiteral("F")),
         QCommandLineOption(kServings,
                            QStringLiteral("Show each recipe for N servings; a recipe whose servings are unknown "
                                           "is shown as it is."),
                            QStringLiteral("N")),
         QCommandLineOption(kUnits,
                            QStringLiteral("original (the default): the units of the recipe; metric: grams and "
                                           "millilitres."),
                            QStringLiteral("original|metric"))},
        [](const QCommandLineParser& parser) -> QString {
            if (parser.isSet(kFactor) && parser.isSet(kServings))
                return QStringLiteral("give --factor or --servings, not both");
            // A result of 0 counts as refused, so --factor 0 ends here as well.
            if (parser.isSet(kFactor) && !PositiveNumber(parser.value(kFactor)))
                return QStringLiteral("--factor takes a number above 0, not %1").arg(parser.value(kFactor));
            if (parser.isSet(kServings) && !PositiveNumber(parser.value(kServings)))
                return QStringLiteral("--servings takes a number above 0, not %1").arg(parser.value(kServings));
            // An absent --units passes. The comparison is exact, so "Metric" is refused.
            if (parser.isSet(kUnits) && parser.value(kUnits) != QLatin1String("original")
                && parser.value(kUnits) != QLatin1String("metric"))
                return QStringLiteral("--units takes original or metric, not %1").arg(parser.value(kUnits));
            return QString();
        });
    return command.Run(args, out, err);
}
