// Opens a collection file as the window does (all its records built, the
// pictures' bytes left in the file) and, given OUT, saves it there as the
// window saves; prints how long each took. For bench/pictures.sh, under
// /usr/bin/time for the memory.

#include "storage/CollectionFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr, "usage: collection_open FILE [OUT]\n");
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        RcpBookList books;
        ReadCollectionFile(args.at(1), books);
        std::printf("open %.3f s\n", double(timer.nsecsElapsed()) / 1e9);
        if (args.size() == 3) {
            timer.restart();
            WriteCollectionFile(args.at(2), books);
            std::printf("save %.3f s\n", double(timer.nsecsElapsed()) / 1e9);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "collection_open: %s\n", e.what());
        return 1;
    }
    return 0;
}
