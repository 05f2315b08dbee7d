#pragma once

#include "formats/FileImport.h"

#include <QByteArray>
#include <QString>

class QIODevice;
struct ImportedRecipe;

// The files of other recipe programs (Paprika, MasterCook, Cooklang,
// RezKonv) read into a book, as FileImport reads the rest: each recipe
// becomes a record through ImportedRecipe::MakeRecipe, in the chapter of its
// first category.
class ProgramImport
{
public:
    // format: one of the formats of these programs, as FileImport::Detect
    // told it from head, the file's start; the device stands after head.
    static FileImport::Result Read(FileImport::Format format, QIODevice& device, const QByteArray& head,
                                   const QString& encoding, RcpBook& book, const FileImport::ProblemHook& problem);

    // A folder of Cooklang files (*.cook), its folders below it too: each
    // folder a chapter, each file a recipe named after it when it has no
    // title. Hidden folders and links to folders are passed over.
    static FileImport::Result ReadFolder(const QString& path, RcpBook& book, const FileImport::ProblemHook& problem);

    static constexpr int kMaxFolderDepth = 16;
    static constexpr qint64 kMaxFolderFiles = 100000;

private:
    static FileImport::Result ReadFormat(FileImport::Format format, QIODevice& device, const QByteArray& head,
                                         const QString& encoding, RcpBook& book, const FileImport::ProblemHook& problem);
};
