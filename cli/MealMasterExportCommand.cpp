/*
 * Exports a collection as Meal-Master text in a code page that is either named or found from the
 * text. The shared command runs the check on --encoding before the writer, so the writer can rely
 * on a known name.
 */
#include "cli/MealMasterExportCommand.h"

#include "cli/CliSupport.h"
#include "cli/CollectionExportCommand.h"
#include "formats/CodePage.h"
#include "formats/ExportBuffer.h"
#include "formats/MealMasterEncodingCheck.h"
#include "formats/MealMasterExportSink.h"

#include <QCommandLineParser>

bool MealMasterExportCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--export-mmf"));
}

int MealMasterExportCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    // Both lambdas hold this by reference, so it must outlive the call to Run.
    const QCommandLineOption encodingOption(
        QStringLiteral("encoding"), QStringLiteral("The code page to write (default: cp1251 when the text fits, else utf-8)."),
        QStringLiteral("NAME"));
    CollectionExportCommand command(
        QStringLiteral("export-mmf"), QStringLiteral("Writes the collection FILE as Meal-Master text."),
        QStringLiteral("tarvel --export-mmf FILE [-o OUT] [--encoding NAME]"),
        [&encodingOption](const CollectionExportCommand::Source& read, QIODevice& device, const QString& name,
                          const QCommandLineParser& parser) {
            QString encoding = parser.value(encodingOption);
            // The default needs the whole collection looked at first.
            if (!parser.isSet(encodingOption)) {
                // This first pass writes nothing; the check sees every record and then names the
                // encoding for the second pass.
                MealMasterEncodingCheck check;
                read(check);
                encoding = check.Encoding();
            }
            // Used below without a test, because the option check has already refused unknown
            // names.
            const auto page = CodePage::Named(encoding);
            ExportBuffer out(device, name);
            MealMasterExportSink sink(out, *page);
            read(sink);
            out.Flush();
        });
    command.AddOptions({encodingOption}, [&encodingOption](const QCommandLineParser& parser) {
        if (parser.isSet(encodingOption) && !CodePage::Named(parser.value(encodingOption)))
            return QStringLiteral("unknown encoding %1").arg(parser.value(encodingOption));
        return QString();
    });
    return command.Run(args, out, err);
}
