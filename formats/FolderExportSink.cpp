#include "formats/FolderExportSink.h"

#include "formats/ExportedRecipe.h"
#include "storage/ArchiveException.h"
#include "storage/ExportFolder.h"

FolderExportSink::FolderExportSink(ExportFolder& folder) : m_folder(folder)
{
}

void FolderExportSink::StartTop()
{
    m_levels.emplace_back();
    for (const QString& name : OwnNames())
        Names().Reserve(name);
}

void FolderExportSink::SetProgressHook(ProgressHook hook, qint64 total)
{
    m_progress = std::move(hook);
    m_nTotal = total;
}

QString FolderExportSink::LinkPart(const QString& name)
{
    QString out;
    const QByteArray bytes = name.toUtf8();
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        const bool keep = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (keep)
            continue;
        out += QString::fromUtf8(bytes.mid(start, i - start));
        out += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
        start = i + 1;
    }
    out += QString::fromUtf8(bytes.mid(start));
    return out;
}

QString FolderExportSink::UpToTop() const
{
    return QStringLiteral("../").repeated(Depth());
}

QString FolderExportSink::LinkToCurrent() const
{
    QString link;
    for (size_t i = 1; i < m_levels.size(); ++i)
        link += m_levels[i].link + u'/';
    return link;
}

void FolderExportSink::BeginBook(const RcpBook& book, int)
{
    const QString name = book.m_strName.UpToZero().ToString().simplified();
    const QString folder = Names().Take(name, QString());
    StartFolder(name, folder);
    m_folder.Enter(folder);
    m_levels.emplace_back();
    m_levels.back().link = LinkPart(folder);
    for (const QString& own : OwnNames())
        Names().Reserve(own);
    m_bookNames.append(name);
    EnterFolder(name);
}

void FolderExportSink::AddRecipe(const Recipe& recipe)
{
    WriteRecipe(ExportedRecipe::From(recipe), recipe);
    ++m_nDone;
    if (m_progress && m_nDone % 64 == 0 && !m_progress(m_nDone, m_nTotal))
        throw ArchiveException(ArchiveException::cancelled);
}

void FolderExportSink::EndBook()
{
    LeaveFolder();
    m_bookNames.removeLast();
    m_levels.pop_back();
    m_folder.Leave();
}
