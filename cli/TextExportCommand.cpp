/*
 * Exports a collection as plain text: the shared export command handles arguments and files, and
 * the writer given to it streams the records through the text sink.
 */
#include "cli/TextExportCommand.h"

#include "cli/CliSupport.h"
#include "cli/CollectionExportCommand.h"
#include "formats/ExportBuffer.h"
#include "formats/TextExportSink.h"

bool TextExportCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--export-text"));
}

int TextExportCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    const CollectionExportCommand command(
        QStringLiteral("export-text"), QStringLiteral("Writes the collection FILE as plain text (code page 1251)."),
        QStringLiteral("tarvel --export-text FILE [-o OUT]"),
        [](const CollectionExportCommand::Source& read, QIODevice& device, const QString& name,
           const QCommandLineParser&) {
            ExportBuffer buffer(device, name);
            TextExportSink sink(buffer);
            // A failed read throws out of here, so Flush is skipped and OUT is never committed.
            read(sink);
            buffer.Flush();
        });
    return command.Run(args, out, err);
}
