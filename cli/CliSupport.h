#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

class QCommandLineParser;
class QIODevice;

// What every command of the command line shares.

// Writes "tarvel: MESSAGE" and the parser's help to err; returns the usage
// error's exit code, 2.
int UsageError(QIODevice& err, const QString& message, const QCommandLineParser& parser);
// Writes one line to err.
void Say(QIODevice& err, const QString& line);
// True when args (program name first) give option as --option or
// --option=VALUE before any "--".
bool NamesOption(const QStringList& args, QLatin1String option);
