/*
 * Each open book has a string for what its chapters lay out. A chapter's piece goes into its
 * parent's string, and EndBook passes a finished string one level up or, from a top-level book, to
 * m_out.
 */
#include "formats/OwnRecipesFirst.h"

OwnRecipesFirst::OwnRecipesFirst(ExportBuffer& out, QByteArray separator)
    : m_out(out), m_separator(std::move(separator)), m_scratch(m_scratchDevice)
{
    m_scratchDevice.open(QIODevice::WriteOnly);
}

void OwnRecipesFirst::BeginBook()
{
    m_chapters.emplace_back();
}

void OwnRecipesFirst::Lay(const std::function<void(ExportBuffer&)>& layout)
{
    // A top-level book's own pieces go out at once; a chapter's wait with
    // everything else under the book that holds it.
    if (m_chapters.size() <= 1) {
        if (m_bStarted)
            m_out.Append(m_separator.constData(), m_separator.size());
        m_bStarted = true;
        layout(m_out);
        return;
    }
    QByteArray& waiting = m_chapters[m_chapters.size() - 2];
    waiting += m_separator;
    layout(m_scratch);
    m_scratch.Flush();
    waiting += m_scratchDevice.data();
    // Emptying the buffer leaves the write position at the old end, so the seek must follow.
    m_scratchDevice.buffer().resize(0);
    m_scratchDevice.seek(0);
}

void OwnRecipesFirst::EndBook()
{
    QByteArray done = std::move(m_chapters.back());
    m_chapters.pop_back();
    if (done.isEmpty())
        return;
    if (!m_chapters.empty()) {
        m_chapters.back() += done;
        return;
    }
    // Waiting text starts with a separator, which is dropped when nothing precedes it.
    const qsizetype skip = m_bStarted ? 0 : m_separator.size();
    m_out.Append(done.constData() + skip, done.size() - skip);
    m_bStarted = true;
}
