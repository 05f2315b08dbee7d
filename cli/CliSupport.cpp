#include "cli/CliSupport.h"

#include "model/BackupRotation.h"
#include "model/CliFiles.h"
#include "model/CollectionFile.h"
#include "model/DocumentErrors.h"
#include "settings/SettingsStore.h"

#include <QCommandLineParser>
#include <QIODevice>
#include <QSettings>

#include <exception>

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

bool RegularFilesOrSay(QIODevice& err, const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString message = path.isEmpty() ? QString() : CliFiles::NotRegularMessage(path);
        if (!message.isEmpty()) {
            Say(err, message);
            return false;
        }
    }
    return true;
}

bool ReadCollectionOrSay(const QString& path, RcpBookList& books, QIODevice& err)
{
    try {
        ReadCollectionFile(path, books);
        return true;
    } catch (...) {
        Say(err, DescribeOpenFailure(std::current_exception()));
        return false;
    }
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

void WriteCollectionKeepingBackups(const QString& path, const RcpBookList& books, QIODevice& err, int lockFd)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane Software"),
                    QStringLiteral("Tarvel"));
    BackupRotation backups(LoadBackupCount(store));
    CollectionWriteOptions options;
    options.backups = &backups;
    options.heldLockFd = lockFd;
    WriteCollectionFile(path, books, options);
    if (!backups.Failure().isEmpty())
        Say(err, QStringLiteral("tarvel: warning: ") + backups.Failure());
}
