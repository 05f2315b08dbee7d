/*
 * Copies a book's name, description paragraphs and pictures into a plain struct for the exports,
 * using the helpers of ExportedRecipe for the paragraphs and pictures.
 */
#include "formats/ExportedBook.h"

#include "model/RcpBook.h"

ExportedBook ExportedBook::From(const RcpBook& book)
{
    ExportedBook out;
    out.name = NameOf(book);
    if (const RcpBookExtras* extras = book.GetExtras()) {
        out.description = ExportedRecipe::LinesOf(extras->m_strDescription);
        for (const RcpPicture& picture : extras->m_pictures)
            out.pictures.push_back(ExportedRecipe::PictureOf(picture));
    }
    return out;
}

QString ExportedBook::NameOf(const RcpBook& book)
{
    return book.m_strName.UpToZero().ToString().simplified();
}
