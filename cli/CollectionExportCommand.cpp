/*
 * Runs the command line of an export that writes one collection to one file or to standard output.
 * The constructor and AddOptions store what sets a format apart; Run adds those options to its
 * own, then goes through usage errors, file checks and a trial opening of the collection before
 * the output is begun. The format's writer gets a function that streams the collection into a
 * sink, so the writer decides when the records are read. AddOptions has to come before Run, which
 * only reads the members.
 */
#include "cli/CollectionExportCommand.h"

#include "cli/CliSupport.h"
#include "storage/CliFiles.h"
#include "storage/CollectionSink.h"
#include "storage/DocumentErrors.h"

#include <QCommandLineParser>
#include <QIODevice>

namespace {

// A one-letter option as it is typed; a long one by its name.
QString ShownName(const QCommandLineOption& option)
{
    // The last name is the one shown, so h and help would give help. Only a one-letter name gets
    // its dash here: o becomes -o, while export-mmf stays bare.
    const QString name = option.names().last();
    return name.size() == 1 ? QLatin1Char('-') + name : name;
}

} // namespace

CollectionExportCommand::CollectionExportCommand(QString option, QString description, QString usage, Writer write)
    : m_strOption(std::move(option)), m_strDescription(std::move(description)), m_strUsage(std::move(usage)),
      m_write(std::move(write))
{
}

void CollectionExportCommand::AddOptions(std::vector<QCommandLineOption> options, OptionCheck check)
{
    // Both are replaced, not added to: a second call drops the options and the check of the first.
    m_extraOptions = std::move(options);
    m_check = std::move(check);
}

int CollectionExportCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err) const
{
    QCommandLineParser parser;
    parser.setApplicationDescription(m_strDescription);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption exportOption(m_strOption, QStringLiteral("The collection to write."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption outputOption(QStringLiteral("o"),
                                          QStringLiteral("Write the export to OUT instead of standard output."),
                                          QStringLiteral("OUT"));
    parser.addOptions({helpOption, exportOption, outputOption});
    for (const QCommandLineOption& option : m_extraOptions)
        parser.addOption(option);
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    if (parser.isSet(helpOption)) {
        QString help = parser.helpText();
        // The usage text takes the place of the parser's first line. Were there no line break,
        // indexOf would give -1, the length would be 0, and the text would go in front.
        help.replace(0, help.indexOf(QLatin1Char('\n')) + 1, QStringLiteral("Usage: %1\n").arg(m_strUsage));
        out.write(help.toLocal8Bit());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return UsageError(err, QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()),
                          parser);
    std::vector<const QCommandLineOption*> valued{&exportOption, &outputOption};
    for (const QCommandLineOption& option : m_extraOptions)
        valued.push_back(&option);
    for (const QCommandLineOption* option : valued)
        if (parser.values(*option).size() > 1)
            return UsageError(err, QStringLiteral("%1 given more than once").arg(ShownName(*option)), parser);
    const QString input = parser.value(exportOption);
    const QString output = parser.value(outputOption);
    if (input.isEmpty())
        return UsageError(err, QStringLiteral("FILE is an empty file name"), parser);
    // isSet tells -o with an empty name from no -o at all: both leave output empty, but only the
    // second means standard output.
    if (parser.isSet(outputOption) && output.isEmpty())
        return UsageError(err, QStringLiteral("-o takes a file name, not an empty one"), parser);
    // The check is optional, and calling an empty std::function would throw.
    if (m_check) {
        const QString wrong = m_check(parser);
        if (!wrong.isEmpty())
            return UsageError(err, wrong, parser);
    }
    if (!output.isEmpty() && CliFiles::SameFile(output, input))
        return UsageError(err, QStringLiteral("%1 is the collection file; write to another file").arg(output), parser);
    if (!RegularFilesOrSay(err, {input, output}))
        return 1;
    if (output.isEmpty() && !out.isOpen()) {
        Say(err, QStringLiteral("Standard output is closed."));
        return 1;
    }

    if (!OpensAsCollectionOrSay(input, err))
        return 1;
    // Holds input and err by reference, so a writer must not keep it beyond this Run.
    const Source read = [&input, &err](CollectionSink& sink) { StreamCollection(input, sink, &err); };
    return WriteOutputOrSay(out, output, err, [&](QIODevice& device, const QString& shownName) {
        m_write(read, device, shownName, parser);
    });
}
