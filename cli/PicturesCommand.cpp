/*
 * Saves the pictures of a collection as single files in a folder. Run checks the arguments and the
 * collection, opens the folder, and then streams the collection through a sink that passes each
 * record's pictures to PictureFolder as the record comes by. A picture that cannot be written
 * stops the stream with an exception, while one with damaged bytes is noted and the stream goes
 * on.
 */
#include "cli/PicturesCommand.h"

#include "cli/CliSupport.h"
#include "cli/PictureFolder.h"
#include "storage/CliFiles.h"
#include "storage/CollectionSink.h"
#include "storage/DocumentErrors.h"

#include <QCommandLineParser>
#include <QIODevice>

namespace {

// Writes each picture as it comes, the record's name on it.
class PictureFiles : public CollectionSink
{
public:
    // Both are held by reference, so the folder and err have to outlive the sink.
    PictureFiles(PictureFolder& folder, QIODevice& err) : m_folder(folder), m_err(err) {}

    void BeginBook(const RcpBook& book, int) override
    {
        // The extras may be null, so they are tested before the pictures are reached.
        if (book.GetExtras())
            m_folder.WriteAll(book.m_strName, book.GetExtras()->m_pictures, m_err);
    }
    void AddRecipe(const Recipe& recipe) override
    {
        if (recipe.GetExtras())
            m_folder.WriteAll(recipe.m_strName, recipe.GetExtras()->m_pictures, m_err);
    }
    // A book's own pictures were written in BeginBook, ahead of those of its recipes, so nothing
    // is left to do here.
    void EndBook() override {}

private:
    PictureFolder& m_folder;
    QIODevice& m_err;
};

} // namespace

bool PicturesCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--pictures"));
}

int PicturesCommand::Run(const QStringList& args, QIODevice&, QIODevice& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Write every picture of the collection FILE to DIR, one file each."));
    const QCommandLineOption picturesOption(QStringLiteral("pictures"), QStringLiteral("The collection."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption outputOption(QStringLiteral("o"), QStringLiteral("The folder the pictures go to."),
                                          QStringLiteral("DIR"));
    parser.addOptions({picturesOption, outputOption});
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    if (!parser.positionalArguments().isEmpty())
        return UsageError(err, QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()),
                          parser);
    // A missing option gives size 0 and a repeated one size 2, and both are refused.
    if (parser.values(picturesOption).size() != 1 || parser.values(outputOption).size() != 1)
        return UsageError(err, QStringLiteral("--pictures takes one FILE and -o DIR"), parser);
    const QString input = parser.value(picturesOption);
    const QString dir = parser.value(outputOption);
    if (input.isEmpty() || dir.isEmpty())
        return UsageError(err, QStringLiteral("FILE and DIR must not be empty"), parser);
    // Tried before the folder is opened, so a wrong FILE does not leave a new, empty DIR behind.
    if (!RegularFilesOrSay(err, {input}) || !OpensAsCollectionOrSay(input, err))
        return 1;

    PictureFolder folder;
    QString why;
    if (!folder.Open(dir, &why)) {
        Say(err, why);
        return 1;
    }
    PictureFiles files(folder, err);
    int status = 0;
    try {
        // Pictures written before a failure stay in DIR, as neither handler removes them.
        StreamCollection(input, files, &err);
    } catch (const PictureFolder::WriteFailure& failure) {
        Say(err, failure.message);
        status = 1;
    } catch (const InputReadFailure& failure) {
        Say(err, DescribeOpenFailure(failure.cause));
        status = 1;
    }
    // Damaged pictures throw nothing, so the folder is asked about them at the end.
    return status != 0 || folder.Damaged() ? 1 : 0;
}
