#pragma once

#include <QStringList>

class QIODevice;

// The command line that needs no window: exporting and re-saving collections.

// True when the arguments (program name first) ask for the command line
// rather than the window: --export-text, --export-json, --export-pdf, --resave,
// --help, --version, or any option that neither this nor the window knows
// (--import and --export-mmf among them).
bool IsCliInvocation(const QStringList& args);

// True when the command line lays out pages (--export-pdf): it needs the
// fonts of a QGuiApplication, on the offscreen platform as no window shows.
bool CliNeedsFonts(const QStringList& args);

// What the command line writes on standard error is its own messages only:
// the toolkit's notes and warnings (a runtime folder it lacks, the offscreen
// platform's fonts) go nowhere; its critical and fatal messages still show.
// Call before the application object is made.
void SilenceToolkitMessages();

// Runs the command line under a QCoreApplication and returns the exit code:
// 0 done, 1 a file could not be read or written, 2 a usage error.
int RunCli(const QStringList& args);
// The same, writing to the given streams instead of stdout and stderr.
int RunCli(const QStringList& args, QIODevice& out, QIODevice& err);
