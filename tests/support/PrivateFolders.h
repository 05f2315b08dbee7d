#pragma once

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>

// Points the program's settings, data and state below folder, so that a test
// of the whole window meets nothing another run left there (a journal left
// would be offered at start, modally).
inline void UsePrivateFolders(const QString& folder)
{
    const QDir dir(folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
}
