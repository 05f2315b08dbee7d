/*
 * Helpers for reading a collection, writing an output and reporting what went wrong, so that a
 * failure ends as a message on the error stream and a result the caller can return.
 * StreamCollection feeds a file's records through ExportSide to an export's sink and tells the two
 * sides apart: a failed read leaves as InputReadFailure, a failed export as it was thrown. The
 * functions that write output catch both and describe each in its own way.
 */
#include "cli/CliSupport.h"

#include "cli/PictureFolder.h"
#include "storage/BackupRotation.h"
#include "storage/CliFiles.h"
#include "storage/CollectionFile.h"
#include "storage/CollectionSink.h"
#include "storage/CollectionWriterSink.h"
#include "storage/DocumentErrors.h"
#include "storage/FileException.h"
#include "storage/OutputFile.h"
#include "settings/SettingsStore.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QIODevice>
#include <QSettings>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <cmath>

namespace {

// Passes records on to an export's sink and remembers when the sink failed,
// so that a failure of the read is told from one of the export.
class ExportSide : public CollectionSink
{
public:
    explicit ExportSide(CollectionSink& sink) : m_sink(sink) {}

    // Each event has to be forwarded. The base has default bodies for those that FirstRecord below
    // leaves out, so one forgotten here would compile and yet not reach m_sink.
    void BeginCollection(qint32 books) override { Pass([&] { m_sink.BeginCollection(books); }); }
    void BeginBook(const RcpBook& book, int depth) override { Pass([&] { m_sink.BeginBook(book, depth); }); }
    void ChapterCount(qint32 chapters) override { Pass([&] { m_sink.ChapterCount(chapters); }); }
    void RecipeCount(qint32 recipes) override { Pass([&] { m_sink.RecipeCount(recipes); }); }
    void AddRecipe(const Recipe& recipe) override { Pass([&] { m_sink.AddRecipe(recipe); }); }
    void EndBook() override { Pass([&] { m_sink.EndBook(); }); }
    void LateBookExtras(qint64 number, const RcpBookExtras& extras) override
    {
        Pass([&] { m_sink.LateBookExtras(number, extras); });
    }
    void LateRecipeExtras(qint64 number, const RcpRecipeExtras& extras) override
    {
        Pass([&] { m_sink.LateRecipeExtras(number, extras); });
    }
    void EndCollection(const CollectionExtension::Origin& origin) override
    {
        Pass([&] { m_sink.EndCollection(origin); });
    }

    bool Failed() const { return m_bFailed; }

private:
    // A sink throws Stop to end the read on purpose, so that passes without setting m_bFailed;
    // anything else sets it. Both are rethrown unchanged, so outer handlers see the original type.
    template <class Call>
    void Pass(Call call)
    {
        try {
            call();
        } catch (const Stop&) {
            throw;
        } catch (...) {
            m_bFailed = true;
            throw;
        }
    }

    CollectionSink& m_sink;
    bool m_bFailed = false;
};

} // namespace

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

// An empty output means standard output. A named file is committed only after write has returned;
// when write throws, the OutputFile is destroyed uncommitted and one of the handlers below makes
// the message and the 1.
int WriteOutputOrSay(QIODevice& out, const QString& output, QIODevice& err,
                     const std::function<void(QIODevice& device, const QString& shownName)>& write)
{
    try {
        std::optional<OutputFile> file;
        QIODevice* device = &out;
        if (!output.isEmpty()) {
            file.emplace(output);
            device = &file->Open();
        }
        // Standard output has no file name of its own to show.
        write(*device, output.isEmpty() ? QStringLiteral("standard output") : output);
        if (file)
            file->Commit();
    } catch (const InputReadFailure& failure) {
        Say(err, DescribeOpenFailure(failure.cause));
        return 1;
    } catch (const FileException& e) {
        Say(err, DescribeFileError(e));
        return 1;
    } catch (const PictureFolder::WriteFailure& failure) {
        Say(err, failure.message);
        return 1;
    } catch (...) {
        Say(err, DescribeSaveFailure(std::current_exception()));
        return 1;
    }
    return 0;
}

bool RegularFilesOrSay(QIODevice& err, const QStringList& paths)
{
    const QString message = CliFiles::FirstNotRegularMessage(paths);
    if (message.isEmpty())
        return true;
    Say(err, message);
    return false;
}

namespace {

void WarnOf(QIODevice* err, const QString& warning)
{
    if (err && !warning.isEmpty())
        Say(*err, QStringLiteral("tarvel: warning: ") + warning);
}

} // namespace

bool ReadCollectionOrSay(const QString& path, RcpBookList& books, QIODevice& err)
{
    try {
        QString warning;
        CollectionReadOptions options;
        options.warning = &warning;
        ReadCollectionFile(path, books, options);
        WarnOf(&err, warning);
        return true;
    } catch (...) {
        Say(err, DescribeOpenFailure(std::current_exception()));
        return false;
    }
}

void StreamCollection(const QString& path, CollectionSink& sink, QIODevice* err)
{
    ExportSide side(sink);
    try {
        QString warning;
        CollectionReadOptions options;
        options.warning = &warning;
        ReadCollectionFile(path, side, options);
        WarnOf(err, warning);
    } catch (...) {
        // The sink is called from inside the read, so its exceptions come out of the same call and
        // only the flag tells them apart. Without it a full disk would be reported as an
        // unreadable collection.
        if (side.Failed())
            throw;
        throw InputReadFailure{std::current_exception()};
    }
}

// A name without control bytes comes back as it is, even with quotes or backslashes in it;
// otherwise it is quoted and escaped. A line break between a and b gives "a\nb", and byte 0x1b
// becomes \x1b.
QByteArray OnOneLine(const QByteArray& name)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xD0 would be negative there and
    // pass for a control byte.
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x20 || c == 0x7f; });
    if (plain)
        return name;
    QByteArray quoted = "\"";
    for (const char c : name) {
        switch (c) {
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        case '\r': quoted += "\\r"; break;
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        default:
            if (uchar(c) < 0x20 || c == 0x7f)
                quoted += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            else
                quoted += c;
        }
    }
    return quoted + '"';
}

bool NamesOption(const QStringList& args, QLatin1String option)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--"))
            return false;
        // For "--export-pdf", both that word and "--export-pdf=a.rcp" match, while "--export-pdfs"
        // does not, since an '=' must follow the name.
        if (arg == option || (arg.startsWith(option) && arg.mid(option.size()).startsWith(QLatin1Char('='))))
            return true;
    }
    return false;
}

namespace {

bool WriteKeepingBackupsOrSay(QIODevice& err, int lockFd,
                              const std::function<void(const CollectionWriteOptions&)>& write)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane Software"),
                    QStringLiteral("Tarvel"));
    BackupRotation backups(LoadBackupCount(store));
    CollectionWriteOptions options;
    // Only a pointer is stored, so backups must live until write has returned; it is asked for its
    // failure afterwards.
    options.backups = &backups;
    options.heldLockFd = lockFd;
    try {
        write(options);
    } catch (const InputReadFailure& failure) {
        Say(err, DescribeOpenFailure(failure.cause));
        return false;
    } catch (const FileException& e) {
        Say(err, DescribeFileError(e));
        return false;
    } catch (...) {
        Say(err, DescribeSaveFailure(std::current_exception()));
        return false;
    }
    // The collection itself is written by now, so a failed backup is only a warning and the result
    // stays true.
    if (!backups.Failure().isEmpty())
        Say(err, QStringLiteral("tarvel: warning: ") + backups.Failure());
    return true;
}

// Stops a read at its first record: enough to know that the file opens as a
// collection.
class FirstRecord : public CollectionSink
{
public:
    void BeginBook(const RcpBook&, int) override { throw Stop(); }
    void AddRecipe(const Recipe&) override { throw Stop(); }
    void EndBook() override { throw Stop(); }
};

} // namespace

bool OpensAsCollectionOrSay(const QString& path, QIODevice& err)
{
    // FirstRecord throws nothing but Stop, so StreamCollection never sees its sink as failed, and
    // a failure of the read arrives as InputReadFailure.
    try {
        FirstRecord first;
        StreamCollection(path, first);
        return true;
    } catch (const InputReadFailure& failure) {
        Say(err, DescribeOpenFailure(failure.cause));
        return false;
    }
}

bool WriteCollectionKeepingBackupsOrSay(const QString& path, const RcpBookList& books, QIODevice& err, int lockFd)
{
    return WriteKeepingBackupsOrSay(err, lockFd,
                                    [&](const CollectionWriteOptions& options) { WriteCollectionFile(path, books, options); });
}

bool CopyCollectionKeepingBackupsOrSay(const QString& input, const QString& output, QIODevice& err)
{
    // Tried up to its first record before the output is touched, so an input that does not open
    // leaves an old OUT and its backups alone.
    if (!OpensAsCollectionOrSay(input, err))
        return false;
    return WriteKeepingBackupsOrSay(err, -1, [&](const CollectionWriteOptions& options) {
        // The input is streamed straight into the new file, without an RcpBookList being built
        // here. Only this read is handed err, so a warning about the input is not written twice.
        const auto copy = [&input, &err](Archive& ar) {
            CollectionWriterSink writer(ar);
            StreamCollection(input, writer, &err);
        };
        WriteCollectionFile(output, copy, QFileInfo(input).size(), options);
    });
}

// 0 stands for refused, which no accepted number can be. "2,5" gives 2.5; "1.000,5" becomes
// "1.000.5" and gives 0, as do "-1", "inf" and "1000001", while "1000000" is still taken.
double PositiveNumber(QString text)
{
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value > 0 && value <= 1e6 ? value : 0;
}

int GlassMillilitres()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane Software"),
                    QStringLiteral("Tarvel"));
    return LoadGlassMillilitres(store);
}
