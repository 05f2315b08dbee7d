#pragma once

#include "model/RcpBook.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class ImportBudget;

// Recipes read from files of other programs, and from this program's own JSON
// export. The format is told from the content, never the file name; a file
// with a UTF-16 byte order mark is read as the text it holds.
//
// An import takes memory in proportion to the file (see ImportBudget; a
// budget given with a limit of its own keeps it): one that would need more,
// or that the machine cannot give it, throws std::bad_alloc, and a budget's
// deadline or stop throws ImportBudget::Stopped. book may then hold part of
// the file; the caller drops it.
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

    // A picture a recipe names by its web address, which a read never
    // fetches: the caller may (WebImport does). The recipe is one of the
    // records read, valid as long as they are.
    struct PictureAddress {
        Recipe* recipe = nullptr;
        QUrl url;
    };

    struct Result {
        qint64 recipes = 0;
        qint64 skipped = 0;
        std::vector<PictureAddress> pictures;
    };

    // Reads the file at path and adds what it holds to book: a recipe goes
    // into the chapter named after its first category (made in order of
    // first appearance) or into the book itself. encoding names the code page
    // of a text format; empty: guessed from the bytes. Problems go to the
    // hook; a file that gives no recipe reports why. A path that is a folder
    // is read as a folder of Cooklang files.
    static Result Read(const QString& path, const QString& encoding, RcpBook& book, const ProblemHook& problem,
                       ImportBudget* budget = nullptr);
    // The same from an open device at its start; a seekable one is read
    // twice when the encoding is guessed. address as for ReadBytes.
    static Result Read(class QIODevice& device, const QString& address, const QString& encoding, RcpBook& book,
                       const ProblemHook& problem, ImportBudget* budget = nullptr);

    // The same for bytes already read, such as a fetched web page. address,
    // when given, is where they came from: a schema.org recipe takes it as
    // its source, and its picture's address is read relative to it; a
    // picture given as a data: address is decoded (up to
    // PictureBytes::kMaxSize); one that gives none by a data: address has
    // its first web address in the result. encoding may name the charset a server declared.
    static Result ReadBytes(const QByteArray& bytes, const QString& address, const QString& encoding, RcpBook& book,
                            const ProblemHook& problem, ImportBudget* budget = nullptr);

    // The text sampled from a seekable file to guess its encoding: its start
    // and a few pieces from further on, each cut at line breaks.
    static QByteArray EncodingSample(class QIODevice& device, const QByteArray& head);

    // The largest web page read: its whole parse tree is held in memory.
    static constexpr qint64 kMaxPageSize = qint64(20) << 20;
    // What an import may build for each byte of its file: a web page's parse
    // tree takes up to about twenty times the page, the other formats' records
    // and the texts on their way to them a few times the file.
    static constexpr qint64 kPageBytesPerByte = 32;
    static constexpr qint64 kFileBytesPerByte = 6;
};
