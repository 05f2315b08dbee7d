#pragma once

#include "formats/ExportedRecipe.h"

#include <QString>
#include <QStringList>

#include <vector>

class RcpBook;

// A book or chapter as the exports into a folder show it on its index
// page: its name, its description's paragraphs and its pictures.
struct ExportedBook {
    QString name;
    QStringList description; // a paragraph each
    std::vector<ExportedRecipe::Picture> pictures; // every one of the record's, in its order

    static ExportedBook From(const RcpBook& book);
    // The name as From gives it: the record's, its blanks tidied.
    static QString NameOf(const RcpBook& book);
};
