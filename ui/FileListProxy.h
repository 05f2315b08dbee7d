#pragma once

#include <QIdentityProxyModel>

class QFontMetrics;

// The file dialogs' list in the program's Russian: the toolkit's own list
// writes its sizes and times in the session's locale ("3 Jan 2027
// 17:46:44"); these are written as the program's other dialogs write them.
class FileListProxy : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The widest time and size the list can show, for its columns' widths.
    static QString WidestTime(const QFontMetrics& metrics);
    static QString WidestSize(const QFontMetrics& metrics);

    // The columns of the toolkit's file list.
    enum Column { kName, kSize, kType, kModified };
};
