/*
 * Exports a collection as a JSON array of schema.org recipes: the shared export command checks the
 * arguments and calls a writer that streams the records into the array's sink.
 */
#include "cli/JsonLdExportCommand.h"

#include "cli/CliSupport.h"
#include "cli/CollectionExportCommand.h"
#include "formats/ExportBuffer.h"
#include "formats/JsonLdExportSink.h"

bool JsonLdExportCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--export-jsonld"));
}

int JsonLdExportCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    const CollectionExportCommand command(
        QStringLiteral("export-jsonld"),
        QStringLiteral("Writes the collection FILE as a JSON array of schema.org Recipe objects."),
        QStringLiteral("tarvel --export-jsonld FILE [-o OUT]"),
        [](const CollectionExportCommand::Source& read, QIODevice& device, const QString& name,
           const QCommandLineParser&) {
            ExportBuffer out(device, name);
            JsonLdExportSink sink(out);
            // The order matters: Finish completes the array after the last record, and Flush then
            // empties the buffer before OUT is committed.
            sink.Start();
            read(sink);
            sink.Finish();
            out.Flush();
        });
    return command.Run(args, out, err);
}
