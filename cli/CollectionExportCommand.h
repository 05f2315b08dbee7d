#pragma once

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CollectionSink;
class QCommandLineParser;
class QIODevice;

// What every export of a whole collection to one file shares: FILE and -o OUT
// checked the same way (not empty, not given twice, regular files, OUT not the
// collection itself), the collection read as the layout is written, to OUT
// through OutputFile (the old OUT kept until the new one is whole, and left
// alone when the read fails part way) or to standard output. Nothing but the
// record at hand is kept. A format adds its own options, their check and its
// layout.
class CollectionExportCommand
{
public:
    // Reads the collection into a sink, from its start each time it is called.
    using Source = std::function<void(CollectionSink& sink)>;
    // Writes the collection that read gives to an open device; name stands
    // for it in messages. The parser holds the format's own options. Throws
    // as the layouts do.
    using Writer = std::function<void(const Source& read, QIODevice& device, const QString& name,
                                      const QCommandLineParser& parser)>;
    // A message when the format's options are wrong (a usage error), or empty.
    using OptionCheck = std::function<QString(const QCommandLineParser& parser)>;

    // option: the export's own, without dashes ("export-mmf"); usage: the
    // help's first line after "Usage: ".
    CollectionExportCommand(QString option, QString description, QString usage, Writer write);

    void AddOptions(std::vector<QCommandLineOption> options, OptionCheck check);

    // Exit codes: 0 written, 1 a file could not be read or written, 2 a
    // usage error.
    int Run(const QStringList& args, QIODevice& out, QIODevice& err) const;

private:
    QString m_strOption;
    QString m_strDescription;
    QString m_strUsage;
    Writer m_write;
    std::vector<QCommandLineOption> m_extraOptions;
    OptionCheck m_check;
};
