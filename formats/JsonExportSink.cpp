/*
 * Turns nested book and recipe records into JSON without a stack, since the last record alone
 * settles which comma or bracket comes next. Start comes first and Finish last, with BeginBook and
 * EndBook balanced in between and a book's chapters sent before its recipes.
 */
#include "formats/JsonExportSink.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonExport.h"

JsonExportSink::JsonExportSink(ExportBuffer& out) : m_out(out)
{
}

void JsonExportSink::Start()
{
    m_out.AppendLiteral("{\"books\":[");
    m_last = Last::nothing;
}

void JsonExportSink::BeginBook(const RcpBook& book, int)
{
    if (m_last == Last::end)
        m_out.AppendLiteral(",");
    m_out.AppendLiteral("{\"name\":");
    AppendJsonString(m_out, book.m_strName);
    AppendBookExtrasJson(m_out, book);
    m_out.AppendLiteral(",\"chapters\":[");
    m_last = Last::begin;
}

void JsonExportSink::AddRecipe(const Recipe& recipe)
{
    if (m_last == Last::recipe)
        m_out.AppendLiteral(",");
    else
        m_out.AppendLiteral("],\"recipes\":[");
    AppendRecipeJson(m_out, recipe);
    m_last = Last::recipe;
}

void JsonExportSink::EndBook()
{
    // A book without recipes still has its chapter list open, so that is closed and an empty
    // recipe list written.
    if (m_last == Last::recipe)
        m_out.AppendLiteral("]}");
    else
        m_out.AppendLiteral("],\"recipes\":[]}");
    m_last = Last::end;
}

void JsonExportSink::Finish()
{
    m_out.AppendLiteral("]}\n");
}
