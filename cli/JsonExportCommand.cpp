/*
 * Exports a collection as JSON by giving CollectionExportCommand a writer, which streams the
 * records through a JSON sink into a buffer on the output.
 */
#include "cli/JsonExportCommand.h"

#include "cli/CliSupport.h"
#include "cli/CollectionExportCommand.h"
#include "formats/ExportBuffer.h"
#include "formats/JsonExportSink.h"

bool JsonExportCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--export-json"));
}

int JsonExportCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    const CollectionExportCommand command(
        QStringLiteral("export-json"), QStringLiteral("Writes the collection FILE as UTF-8 JSON."),
        QStringLiteral("tarvel --export-json FILE [-o OUT]"),
        [](const CollectionExportCommand::Source& read, QIODevice& device, const QString& name,
           const QCommandLineParser&) {
            ExportBuffer buffer(device, name);
            JsonExportSink sink(buffer);
            // Start and Finish enclose the records, and Flush comes last so that everything has
            // reached the device before OUT is committed.
            sink.Start();
            read(sink);
            sink.Finish();
            buffer.Flush();
        });
    return command.Run(args, out, err);
}
