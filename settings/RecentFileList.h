#pragma once

#include <QStringList>

class QSettings;

// The most recently opened or saved collections, newest first.
class RecentFileList
{
public:
    explicit RecentFileList(int maxSize = 4) : m_nMaxSize(maxSize) {}

    void Add(const QString& path);
    void Remove(int index);
    const QStringList& Files() const { return m_files; }

    // "Recent File List" / "File1".."File4".
    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

    // Menu text of an entry: "&1 /path/name.tvl".
    QString MenuText(int index) const;

private:
    int m_nMaxSize;
    QStringList m_files;
};
