/*
 * Writes nested records as one flat array of recipes, with the names of the open books as a stack
 * whose top is the recipe's category. AddRecipe reads that top, so it needs a BeginBook not yet
 * matched by its EndBook.
 */
#include "formats/JsonLdExportSink.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonLdExport.h"

JsonLdExportSink::JsonLdExportSink(ExportBuffer& out) : m_out(out)
{
}

void JsonLdExportSink::Start()
{
    m_out.AppendLiteral("[");
}

void JsonLdExportSink::BeginBook(const RcpBook& book, int)
{
    m_names.append(book.m_strName);
}

void JsonLdExportSink::AddRecipe(const Recipe& recipe)
{
    if (!m_bFirst)
        m_out.AppendLiteral(",");
    m_bFirst = false;
    m_out.AppendLiteral("\n");
    if (m_pictureHook) {
        const QStringList pictures = m_pictureHook(recipe);
        AppendRecipeJsonLd(m_out, recipe, m_names.constLast(), &pictures);
    } else {
        AppendRecipeJsonLd(m_out, recipe, m_names.constLast());
    }
    m_out.CountRecipe();
}

void JsonLdExportSink::EndBook()
{
    m_names.removeLast();
}

void JsonLdExportSink::Finish()
{
    m_out.AppendLiteral("\n]\n");
}
