#include "cli/CliSupport.h"

#include <QCommandLineParser>
#include <QIODevice>

int UsageError(QIODevice& err, const QString& message, const QCommandLineParser& parser)
{
    err.write(("tarvel: " + message + '\n').toLocal8Bit());
    err.write(parser.helpText().toLocal8Bit());
    return 2;
}

void Say(QIODevice& err, const QString& line)
{
    err.write((line + '\n').toLocal8Bit());
}

bool NamesOption(const QStringList& args, QLatin1String option)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--"))
            return false;
        if (arg == option || (arg.startsWith(option) && arg.mid(option.size()).startsWith(QLatin1Char('='))))
            return true;
    }
    return false;
}
