/*
 * Keeps a bounded list of file paths in memory and moves it to and from numbered settings keys.
 * Add puts a path at the front, so index 0 is the newest and is stored as File1.
 */
#include "settings/RecentFileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

static bool SamePath(const QString& a, const QString& b)
{
    // Links are not resolved, so two names of one file stay two entries.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

void RecentFileList::Add(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < m_files.size(); ++i) {
        if (SamePath(m_files[i], full)) {
            m_files.removeAt(i);
            break;
        }
    }
    m_files.prepend(full);
    while (m_files.size() > m_nMaxSize)
        m_files.removeLast();
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}

void RecentFileList::ReadList(QSettings& settings)
{
    m_files.clear();
    settings.beginGroup(QStringLiteral("Recent File List"));
    for (int i = 1; i <= m_nMaxSize; ++i) {
        const QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty())
            m_files.append(path);
    }
    settings.endGroup();
}

void RecentFileList::WriteList(QSettings& settings) const
{
    settings.beginGroup(QStringLiteral("Recent File List"));
    // Clears the group first: when four files shrink to two, the old File3 and File4 would
    // otherwise come back at the next read.
    settings.remove(QString());
    for (int i = 0; i < m_files.size(); ++i)
        settings.setValue(QStringLiteral("File%1").arg(i + 1), m_files[i]);
    settings.endGroup();
}

QString RecentFileList::MenuText(int index) const
{
    if (index < 0 || index >= m_files.size())
        return QString();
    QString name = QDir::toNativeSeparators(m_files[index]);
    // Doubled so that the menu shows it instead of taking it as a mnemonic: R&D.tvl at index 0
    // gives &1 R&&D.tvl.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}
