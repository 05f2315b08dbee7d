#pragma once

#include "formats/ExportBuffer.h"

#include <QBuffer>
#include <QByteArray>

#include <functional>
#include <vector>

// The Meal-Master and schema.org layouts give a book's own recipes before
// those of its chapters, while a read gives the chapters first. This puts the
// pieces laid out in that order: what a book's chapters lay out waits in
// memory until the book ends, after its own recipes. A book without chapters
// (or one whose chapters hold nothing) waits for nothing. The pieces are
// joined by a separator, if any.
class OwnRecipesFirst
{
public:
    explicit OwnRecipesFirst(ExportBuffer& out, QByteArray separator = QByteArray());

    void BeginBook();
    // Lays out one piece of the innermost open book, through layout.
    void Lay(const std::function<void(ExportBuffer&)>& layout);
    void EndBook();

private:
    ExportBuffer& m_out;
    QByteArray m_separator;
    // A piece has reached m_out, so the next one follows a separator.
    bool m_bStarted = false;
    // For each open book, outermost first, what its chapters laid out; the
    // pieces in it each start with the separator.
    std::vector<QByteArray> m_chapters;
    // Where a piece that has to wait is laid out first.
    QBuffer m_scratchDevice;
    ExportBuffer m_scratch;
};
