#pragma once

#include "model/RcpBook.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Recipes read from files of other programs, and from this program's own JSON
// export. The format is told from the content, never the file name.
class FileImport
{
public:
    enum class Format {
        empty,
        binary,
        mealMaster,
        tarvelJson,
        jsonLd,
        html,
        paprikaRecipe,
        paprikaArchive,
        masterCookText,
        masterCookXml,
        cooklang,
        rezKonv,
        unknown
    };

    // How many bytes of the file's start Detect looks at.
    static constexpr qsizetype kHeadSize = qsizetype(1) << 20;

    static Format Detect(const QByteArray& head);

    // A recipe that could not be read (at its line, from 1), or the whole file
    // (line 0), and why.
    using ProblemHook = std::function<void(qint64 line, const QString& why)>;

    struct Result {
        qint64 recipes = 0;
        qint64 skipped = 0;
    };

    // Reads the file at path and adds what it holds to book: a recipe goes
    // into the chapter named after its first category (made in order of
    // first appearance) or into the book itself. encoding names the code page
    // of a text format; empty: guessed from the bytes. Problems go to the
    // hook; a file that gives no recipe reports why. A path that is a folder
    // is read as a folder of Cooklang files.
    static Result Read(const QString& path, const QString& encoding, RcpBook& book, const ProblemHook& problem);
    // The same from an open device at its start; a seekable one is read
    // twice when the encoding is guessed. address as for ReadBytes.
    static Result Read(class QIODevice& device, const QString& address, const QString& encoding, RcpBook& book,
                       const ProblemHook& problem);

    // The same for bytes already read, such as a fetched web page. address,
    // when given, is where they came from: it goes into each recipe's notes
    // as its source. encoding may name the charset a server declared.
    static Result ReadBytes(const QByteArray& bytes, const QString& address, const QString& encoding, RcpBook& book,
                            const ProblemHook& problem);

    // The text sampled from a seekable file to guess its encoding: its start
    // and a few pieces from further on, each cut at line breaks.
    static QByteArray EncodingSample(class QIODevice& device, const QByteArray& head);

    // The largest web page read: its whole parse tree is held in memory.
    static constexpr qint64 kMaxPageSize = qint64(20) << 20;
};
