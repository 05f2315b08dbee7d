#pragma once

#include <QAbstractFileIconProvider>

// Pictures and type names for the file dialogs' lists from what kind of entry
// a name is (folder, file, link) and its suffix, never from what a file
// holds: reading a file to guess its type can block for good (a /proc file,
// a FIFO) on the window thread.
class FileKindIconProvider : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
