/*
 * Each recipe goes through m_order, which is given the comma as separator, with the innermost open
 * name as its category. BeginBook and EndBook must pair up, and a recipe needs an open book, since
 * AddRecipe reads the last name.
 */
#include "formats/JsonLdExportSink.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonLdExport.h"

JsonLdExportSink::JsonLdExportSink(ExportBuffer& out) : m_out(out), m_order(out, QByteArrayLiteral(","))
{
}

void JsonLdExportSink::Start()
{
    m_out.AppendLiteral("[");
}

void JsonLdExportSink::BeginBook(const RcpBook& book, int)
{
    m_order.BeginBook();
    m_names.append(book.m_strName);
}

void JsonLdExportSink::AddRecipe(const Recipe& recipe)
{
    m_order.Lay([&](ExportBuffer& out) {
        out.AppendLiteral("\n");
        AppendRecipeJsonLd(out, recipe, m_names.constLast());
    });
    m_out.CountRecipe();
}

void JsonLdExportSink::EndBook()
{
    m_order.EndBook();
    m_names.removeLast();
}

void JsonLdExportSink::Finish()
{
    m_out.AppendLiteral("\n]\n");
}
