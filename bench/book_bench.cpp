// Timing of the printed cookbook: a PDF of a book of 1,000 and of 10,000
// generated recipes, each on a page of its own, with the peak memory of the
// process. Runs on the offscreen platform; arguments: recipe counts (default
// 1000 10000).

#include "bench/CollectionGenerator.h"
#include "recipeview/CookbookPdf.h"
#include "settings/AppSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList counts = app.arguments().mid(1);
    if (counts.isEmpty())
        counts = {QStringLiteral("1000"), QStringLiteral("10000")};
    QTemporaryDir dir;
    const AppSettings settings;
    CookbookPages::Options options;
    const RECT& m = settings.m_rectPageMargin;
    options.margins = QMargins(m.left, m.top, m.right, m.bottom);
    options.formats = {&settings.m_fontName.cf, &settings.m_fontIngredients.cf, &settings.m_fontMethod.cf,
                       &settings.m_fontNote.cf};
    for (const QString& count : counts) {
        RcpBookList books;
        CollectionGenerator::Fill(books, count.toInt());
        const auto root = CookbookPdf::WholeCollection(books, QStringLiteral("Сборник"));
        QFile out(dir.filePath(count + QStringLiteral(".pdf")));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        QElapsedTimer timer;
        timer.start();
        const bool done = CookbookPdf::Write(out, *root, options);
        const qint64 ms = timer.elapsed();
        out.close();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s recipes: %s in %.1f s, %lld KB, peak memory %ld MB\n", qPrintable(count),
                    done ? "written" : "FAILED", ms / 1000.0, out.size() / 1024, usage.ru_maxrss / 1024);
    }
    return 0;
}
