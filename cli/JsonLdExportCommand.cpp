/*
 * Exports a collection as one JSON array of recipe objects, with the pictures inside it or as
 * files in a folder. Run hands CollectionExportCommand a callback that sends the collection
 * through a JSON sink into a buffer over the output device. With --pictures that callback also
 * gives the sink a hook, which writes a recipe's pictures to the folder and returns the addresses
 * that point to them.
 */
#include "cli/JsonLdExportCommand.h"

#include "cli/CliSupport.h"
#include "cli/CollectionExportCommand.h"
#include "cli/PictureFolder.h"
#include "formats/ExportBuffer.h"
#include "formats/FolderExportSink.h"
#include "formats/JsonLdExportSink.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {

// The way from where OUT is read (or from the current folder, for standard
// output) to the folder of the pictures, as the start of a relative address.
QString PictureLinkBase(const QString& output, const QString& dir)
{
    const QDir from = output.isEmpty() ? QDir::current() : QFileInfo(output).absoluteDir();
    // With OUT as /a/json/out.json and DIR as /a/pics this gives "../pics".
    const QString path = from.relativeFilePath(QFileInfo(dir).absoluteFilePath());
    QStringList parts;
    // Each part is encoded by itself so that the slashes between the parts stay slashes. An empty
    // part is passed through as it is.
    for (const QString& part : path.split(QLatin1Char('/')))
        parts << (part.isEmpty() ? part : FolderExportSink::LinkPart(part));
    return parts.join(QLatin1Char('/')) + QLatin1Char('/');
}

} // namespace

bool JsonLdExportCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--export-jsonld"));
}

int JsonLdExportCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    const QCommandLineOption picturesOption(
        QStringLiteral("pictures"),
        QStringLiteral("Write the pictures as files into DIR (made when missing; an existing file is never "
                       "overwritten) and name them in image, instead of putting them in as data: addresses."),
        QStringLiteral("DIR"));
    CollectionExportCommand command(
        QStringLiteral("export-jsonld"),
        QStringLiteral("Writes the collection FILE as a JSON array of schema.org Recipe objects."),
        QStringLiteral("tarvel --export-jsonld FILE [-o OUT] [--pictures DIR]"),
        [&picturesOption, &err](const CollectionExportCommand::Source& read, QIODevice& device, const QString& name,
                                const QCommandLineParser& parser) {
            ExportBuffer out(device, name);
            JsonLdExportSink sink(out);
            // Stands outside the if block because the hook refers to it until the sink has
            // finished.
            PictureFolder folder;
            if (parser.isSet(picturesOption)) {
                const QString dir = parser.value(picturesOption);
                QString why;
                // Opened before the sink starts, so an unusable folder ends the export before the
                // array is begun. It leaves by the same exception as a picture that cannot be
                // written.
                if (!folder.Open(dir, &why))
                    throw PictureFolder::WriteFailure{why};
                const QString base = PictureLinkBase(parser.value(QStringLiteral("o")), dir);
                // base is copied because it ends with this if block, while folder and err outlive
                // the hook's use and are held by reference.
                sink.SetPictureHook([&folder, &err, base](const Recipe& recipe) {
                    QStringList links;
                    if (!recipe.GetExtras())
                        return links;
                    // There is one link for each picture, in order. A damaged one has an empty
                    // name and gives an empty link, so those after it do not shift.
                    for (const QString& file : folder.WriteAll(recipe.m_strName, recipe.GetExtras()->m_pictures, err))
                        links << (file.isEmpty() ? file : base + FolderExportSink::LinkPart(file));
                    return links;
                });
            }
            sink.Start();
            read(sink);
            sink.Finish();
            out.Flush();
        });
    command.AddOptions({picturesOption}, [&picturesOption](const QCommandLineParser& parser) {
        if (parser.isSet(picturesOption) && parser.value(picturesOption).isEmpty())
            return QStringLiteral("--pictures takes a folder, not an empty name");
        return QString();
    });
    return command.Run(args, out, err);
}
