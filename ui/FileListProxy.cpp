/*
 * Rewrites the size and modified columns of a file system model through DisplayFormat and passes
 * everything else on unchanged. The two width helpers format sample values by the same functions,
 * so the measured text matches what the cells show.
 */
#include "ui/FileListProxy.h"

#include "ui/DisplayFormat.h"

#include <QFileSystemModel>
#include <QFontMetrics>

QVariant FileListProxy::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files && (index.column() == kSize || index.column() == kModified)) {
        // The file model understands only its own indexes, so the proxy's must be mapped before
        // asking it.
        const QModelIndex source = mapToSource(index);
        if (index.column() == kModified)
            return DisplayFormat::Time(files->lastModified(source));
        // A folder has no size to show.
        if (!files->isDir(source))
            return DisplayFormat::Size(files->size(source));
    }
    return QIdentityProxyModel::data(index, role);
}

QString FileListProxy::WidestTime(const QFontMetrics& metrics)
{
    // The months' names differ in width; the digits barely.
    QString widest;
    for (int month = 1; month <= 12; ++month) {
        // Day 28 exists in each month and has two digits, as do the hour and minute, so only the
        // month's name varies.
        const QString shown = DisplayFormat::Time(QDateTime(QDate(2000, month, 28), QTime(20, 48)));
        if (metrics.horizontalAdvance(shown) > metrics.horizontalAdvance(widest))
            widest = shown;
    }
    return widest;
}

QString FileListProxy::WidestSize(const QFontMetrics& metrics)
{
    QString widest;
    for (qint64 bytes : {qint64(1023), qint64(1023) << 10, qint64(1023) << 20, qint64(1023) << 30}) {
        // One byte under 1023 of a unit rounds to 1023,00 of it: the first pass formats 1047551
        // bytes, 1022.999 КБ. The four passes cover КБ to ТБ.
        const QString shown = DisplayFormat::Size(bytes * 1024 - 1);
        if (metrics.horizontalAdvance(shown) > metrics.horizontalAdvance(widest))
            widest = shown;
    }
    return widest;
}
