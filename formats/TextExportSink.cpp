/*
 * Writes each heading and recipe as it arrives; the layout has no closing text, so EndBook does
 * nothing.
 */
#include "formats/TextExportSink.h"

#include "formats/TextExport.h"

TextExportSink::TextExportSink(ExportBuffer& out) : m_out(out)
{
}

void TextExportSink::BeginBook(const RcpBook& book, int)
{
    AppendBookHeading(m_out, book);
}

void TextExportSink::AddRecipe(const Recipe& recipe)
{
    AppendRecipeText(m_out, recipe);
}

void TextExportSink::EndBook()
{
}
