#pragma once

#include "cli/CliCommands.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringList>

// The command line run in-process, as "tarvel ARGS...": its exit status and
// what it wrote to standard output and standard error.
struct CliResult {
    int code;
    QByteArray out;
    QByteArray err;
};

inline CliResult Run(const QStringList& args)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = RunCli(QStringList{"tarvel"} + args, out, err);
    return {code, out.data(), err.data()};
}
