#include "document/RecipeImport.h"

#include "document/ReadProgressDevice.h"
#include "formats/FileImport.h"
#include "formats/ImportBudget.h"
#include "net/WebImport.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

FileImport::ProblemHook Problems(QStringList& problems, const QString& where)
{
    return [&problems, where](qint64 line, const QString& why) {
        problems << (line > 0 ? QStringLiteral("%1:%2: %3").arg(where).arg(line).arg(why)
                              : QStringLiteral("%1: %2").arg(where, why));
    };
}

QString NoMemory(const QString& where)
{
    return QStringLiteral("not enough memory to import %1").arg(where);
}

void Keep(RecipeImport::Outcome& outcome, std::unique_ptr<RcpBookNode> book, const FileImport::Result& result)
{
    outcome.recipes += result.recipes;
    outcome.skipped += result.skipped;
    if (result.recipes > 0) {
        outcome.books.push_back(std::move(book));
        ++outcome.sources;
    }
}

} // namespace

QString RecipeImport::Outcome::Summary() const
{
    return QStringLiteral("%1 recipes imported from %2 files, %3 skipped")
        .arg(recipes)
        .arg(sources)
        .arg(skipped);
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
        book->m_strName = QFileInfo(path).completeBaseName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Problems(outcome.problems, path)(0, QStringLiteral("cannot open: %1").arg(file.errorString()));
            continue;
        }
        ReadProgressDevice device(file, progress, done, total);
        device.open(QIODevice::ReadOnly);
        // Cancel stops the reading of what was read as well.
        ImportBudget budget(QDeadlineTimer(QDeadlineTimer::Forever),
                            [&] { return progress && !progress(done + device.pos(), total); });
        FileImport::Result result;
        try {
            result = FileImport::Read(device, QString(), QString(), *book, Problems(outcome.problems, path), &budget);
        } catch (const ImportBudget::Stopped&) {
            return Outcome{{}, {}, 0, 0, 0, true};
        } catch (const std::bad_alloc&) {
            outcome.problems << NoMemory(path);
            done += file.size();
            continue;
        }
        if (device.WasCancelled())
            return Outcome{{}, {}, 0, 0, 0, true};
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
    FileImport::Result result;
    try {
        result = WebImport::Import(
            url, *book, Problems(outcome.problems, url.toDisplayString()), [&](qint64 received, qint64 total) {
                cancelled = progress && !progress(received, total);
                return !cancelled;
            });
    } catch (const std::bad_alloc&) {
        outcome.problems << NoMemory(url.toDisplayString());
        return outcome;
    }
    if (cancelled)
        return Outcome{{}, {}, 0, 0, 0, true};
    Keep(outcome, std::move(book), result);
    return outcome;
}
