/*
 * Moves a document's book list to and from disk and turns whatever is thrown on the way into a
 * message, so no exception from the read or write itself reaches the caller.
 */
#include "app/DocumentFiles.h"

#include "app/TarvelDoc.h"
#include "model/CollectionFile.h"
#include "model/DocumentErrors.h"

#include <QFileInfo>

namespace DocumentFiles {

QString Load(CTarvelDoc& doc, const QString& path)
{
    try {
        ReadCollectionFile(path, doc.m_books);
    } catch (...) {
        return DescribeOpenFailure(std::current_exception());
    }
    return QString();
}

QString Save(const CTarvelDoc& doc, const QString& path)
{
    try {
        WriteCollectionFile(path, doc.m_books);
    } catch (...) {
        return DescribeSaveFailure(std::current_exception());
    }
    return QString();
}

QString ProposedSaveName(const CTarvelDoc& doc)
{
    if (!doc.GetPathName().isEmpty())
        return doc.GetPathName();
    // The title is cut at the first stop character: "Soups #2" gives "Soups.tvl", and a title that
    // starts with a blank gives just ".tvl".
    QString name = doc.GetTitle();
    static const QString stops = QStringLiteral(" #%;/\\");
    for (int i = 0; i < name.size(); ++i) {
        if (stops.contains(name[i])) {
            name.truncate(i);
            break;
        }
    }
    return name + QStringLiteral(".tvl");
}

QString DisplayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace DocumentFiles
