// tarvel --duplicates on a collection of 1,000,000 recipes (or the number
// given) of many different dishes, with a near copy planted for one in a
// hundred, or on the collection FILE given: the wall time, the CPU time and
// the peak memory of the program itself (the tarvel built beside this, as
// users run it, heap settings and all), so that generating the collection
// counts in none of them. The collection is written once to
// $TMPDIR/tarvel-duplicates-N.tvl and kept for the next run; the groups go
// to the collection's name with .json added.
//   duplicates_bench [N | FILE]
// bench/duplicates.sh times the program beside another command on a
// collection of bench/collection_gen.

#include "storage/CollectionFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const char* const kSyllables[] = {"ка", "ро", "ми", "ну", "ле", "ба", "то", "ви", "са", "ды", "жу", "пе",
                                  "го", "ла", "ре", "ши", "мо", "ту", "фа", "зе", "ко", "ри", "на", "лю"};
const char* const kUnits[] = {"г", "мл", "ст. л.", "ч. л.", "стакан", "шт.", "tbsp", "cup", "g"};

QString Word(std::mt19937& random, int syllables)
{
    QString word;
    for (int i = 0; i < syllables; ++i)
        word += QString::fromUtf8(kSyllables[random() % std::size(kSyllables)]);
    return word;
}

void Generate(const QString& path, int recipes)
{
    std::mt19937 random(77);
    // Some thousands of items and of dish names, the common ones most often.
    QStringList items;
    for (int i = 0; i < 6000; ++i)
        items << Word(random, 2 + int(random() % 3)) + (i % 3 ? QString() : QLatin1Char(' ') + Word(random, 3));
    QStringList dishes;
    for (int i = 0; i < 3000; ++i)
        dishes << Word(random, 3) + QLatin1Char(' ') + Word(random, 2 + int(random() % 2));
    const auto item = [&] {
        const double u = std::generate_canonical<double, 32>(random);
        return items.at(int(u * u * u * items.size()));
    };
    RcpBookList books;
    RcpBook* chapter = nullptr;
    QStringList lastLines;
    QString lastName;
    for (int r = 0; r < recipes; ++r) {
        if (r % 10000 == 0) {
            RcpBookNode* book = books.InsertNew(nullptr, false);
            book->m_strName = QStringLiteral("Книга %1").arg(r / 10000);
        }
        if (r % 100 == 0) {
            chapter = books.m_pHead->m_pPrev->m_chapters.InsertNew(nullptr, false);
            chapter->m_strName = QStringLiteral("Глава %1").arg(r / 100);
        }
        RecipeNode* recipe = chapter->m_recipes.InsertNew(nullptr, false);
        QStringList lines;
        QString name;
        if (r % 100 == 99) {
            // A near copy of the recipe before: amounts and order changed.
            name = lastName;
            for (const QString& line : lastLines)
                lines.prepend(QString::number(1 + random() % 900) + line.mid(line.indexOf(QLatin1Char(' '))));
        } else {
            name = dishes.at(int(random() % dishes.size()));
            const int count = 4 + int(random() % 9);
            for (int i = 0; i < count; ++i)
                lines << QString::number(1 + random() % 900) + QLatin1Char(' ')
                        + QString::fromUtf8(kUnits[random() % std::size(kUnits)]) + QLatin1Char(' ') + item();
        }
        recipe->m_strName = name;
        recipe->m_strIngredients = lines.join(QStringLiteral("\r\n"));
        recipe->m_strMethod = QStringLiteral("Всё смешать, довести до готовности и подать.");
        lastLines = lines;
        lastName = name;
    }
    WriteCollectionFile(path, books);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    bool number = argc <= 1;
    const int recipes = argc > 1 ? QByteArray(argv[1]).toInt(&number) : 1000000;
    const QString path = number ? QDir::temp().filePath(QStringLiteral("tarvel-duplicates-%1.tvl").arg(recipes))
                                : QString::fromLocal8Bit(argv[1]);
    if (number && !QFile::exists(path)) {
        QElapsedTimer timer;
        timer.start();
        Generate(path, recipes);
        std::printf("generated %s in %.1f s\n", qPrintable(path), double(timer.elapsed()) / 1000);
    }

    QElapsedTimer timer;
    timer.start();
    const QByteArray file = path.toLocal8Bit();
    const QByteArray out = file + ".json";
    char* child[] = {const_cast<char*>(TARVEL_EXE), const_cast<char*>("--duplicates"),
                     const_cast<char*>(file.constData()), const_cast<char*>("-o"), const_cast<char*>(out.constData()),
                     nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, TARVEL_EXE, nullptr, nullptr, child, environ) != 0)
        return 1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = double(timer.elapsed()) / 1000;
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("tarvel --duplicates on %s: %.2f s, %.2f s of CPU, peak memory %.0f MB (exit %d)\n",
                qPrintable(QFileInfo(path).fileName()), wall, cpu, double(usage.ru_maxrss) / 1024, WEXITSTATUS(status));
    return 0;
}
