/*
 * Reads recipe files or one web page into new books and tallies them in an Outcome. Each source
 * has its own RcpBookNode and ProblemList: the import fills the book and reports through the hook,
 * then Keep adds the counts and takes or drops the book. A file that cannot be opened or exhausts
 * memory is noted and the loop goes on, while a cancel gives up everything read so far.
 */
#include "document/RecipeImport.h"

#include "document/ReadProgressDevice.h"
#include "formats/FileImport.h"
#include "formats/ImportBudget.h"
#include "net/WebImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

// Collects the problems of the file or page at where, if it has any.
class ProblemList
{
public:
    ProblemList(RecipeImport::Outcome& outcome, const QString& where)
        : m_outcome(outcome)
        , m_strWhere(where)
    {
    }

    // The hook holds this object's address, so it must not be called after the ProblemList is
    // gone.
    FileImport::ProblemHook Hook()
    {
        return [this](qint64 line, const QString& why) { Add(line, why); };
    }

    void Add(qint64 line, const QString& why)
    {
        // The entry is made at the first problem, so a source without one stays out of the report.
        // An index is kept rather than a reference because a later push_back may move the entries.
        if (m_nIndex == kNone) {
            m_nIndex = m_outcome.problems.size();
            m_outcome.problems.push_back({m_strWhere, {}});
        }
        // A line of 0 stands for a problem of the whole source and gets no "line N" prefix.
        m_outcome.problems[m_nIndex].lines << (line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(why) : why);
    }

private:
    static constexpr size_t kNone = size_t(-1);
    RecipeImport::Outcome& m_outcome;
    QString m_strWhere;
    size_t m_nIndex = kNone;
};

QString NoMemory(const QString& where)
{
    return QStringLiteral("not enough memory to import %1").arg(where);
}

// Takes the book by value: one without recipes is destroyed on return, though its skipped count
// still goes into the totals.
void Keep(RecipeImport::Outcome& outcome, std::unique_ptr<RcpBookNode> book, const FileImport::Result& result)
{
    outcome.recipes += result.recipes;
    outcome.skipped += result.skipped;
    if (result.recipes > 0) {
        outcome.books.push_back(std::move(book));
        ++outcome.sources;
    } else {
        ++outcome.empty;
    }
}

// Starts from a fresh Outcome, so books and problems gathered before the cancel are not returned.
RecipeImport::Outcome Cancelled()
{
    RecipeImport::Outcome outcome;
    outcome.cancelled = true;
    return outcome;
}

} // namespace

QString RecipeImport::Outcome::Summary() const
{
    QString summary = QStringLiteral("Импортировано рецептов: %1 из файлов: %2, пропущено: %3")
                          .arg(recipes)
                          .arg(sources)
                          .arg(skipped);
    if (empty > 0)
        summary += QStringLiteral(", файлов без рецептов: %1").arg(empty);
    return summary;
}

QStringList RecipeImport::Outcome::Report() const
{
    QStringList report;
    for (const Problems& source : problems) {
        report << source.where;
        for (const QString& line : source.lines)
            report << QStringLiteral("    ") + line;
    }
    return report;
}

RecipeImport::Outcome RecipeImport::ReadFiles(const QStringList& paths, const ProgressHook& progress)
{
    Outcome outcome;
    qint64 total = 0;
    for (const QString& path : paths)
        total += QFileInfo(path).size();
    qint64 done = 0;
    for (const QString& path : paths) {
        auto book = std::make_unique<RcpBookNode>();
        const QFileInfo info(QDir::cleanPath(path));
        // cleanPath takes off a trailing slash, with which fileName would be empty. A file loses
        // only its last suffix, "soup.old.txt" becoming "soup.old"; a folder keeps its dots.
        book->m_strName = info.isDir() ? info.fileName() : info.completeBaseName();
        ProblemList problems(outcome, path);
        if (info.isDir()) {
            const FileImport::Result result = FileImport::Read(path, QString(), *book, problems.Hook());
            Keep(outcome, std::move(book), result);
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problems.Add(0, QStringLiteral("cannot open: %1").arg(file.errorString()));
            ++outcome.empty;
            continue;
        }
        // With files of 100 and 300 bytes, the second starts at done = 100, so halfway through it
        // the hook hears 250 of 400.
        ReadProgressDevice device(file, progress, done, total);
        device.open(QIODevice::ReadOnly);
        // Cancel stops the reading of what was read as well.
        ImportBudget budget(QDeadlineTimer(QDeadlineTimer::Forever),
                            [&] { return progress && !progress(done + device.pos(), total); });
        FileImport::Result result;
        try {
            result = FileImport::Read(device, QString(), QString(), *book, problems.Hook(), &budget);
        } catch (const ImportBudget::Stopped&) {
            return Cancelled();
        } catch (const std::bad_alloc&) {
            problems.Add(0, NoMemory(path));
            ++outcome.empty;
            // Moves past the whole file even though its reading broke off, so the next file's
            // progress starts at its own place.
            done += file.size();
            continue;
        }
        // A read stopped by the device can end as an ordinary return instead of Stopped; without
        // this test the partial book would be kept.
        if (device.WasCancelled())
            return Cancelled();
        Keep(outcome, std::move(book), result);
        done += file.size();
    }
    return outcome;
}

RecipeImport::Outcome RecipeImport::ReadPage(const QUrl& url, const ProgressHook& progress)
{
    Outcome outcome;
    bool cancelled = false;
    auto book = std::make_unique<RcpBookNode>();
    book->m_strName = WebImport::BookName(url);
    ProblemList problems(outcome, url.toDisplayString());
    FileImport::Result result;
    try {
        result = WebImport::Import(url, *book, problems.Hook(), [&](qint64 received, qint64 total) {
            // Notes the hook's latest answer for the test after Import. Without a hook it stays
            // false and the fetch goes on.
            cancelled = progress && !progress(received, total);
            return !cancelled;
        });
    } catch (const std::bad_alloc&) {
        problems.Add(0, NoMemory(url.toDisplayString()));
        ++outcome.empty;
        return outcome;
    }
    if (cancelled)
        return Cancelled();
    Keep(outcome, std::move(book), result);
    return outcome;
}
