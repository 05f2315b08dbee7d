/*
 * Answers a file list's requests for icons and type names from the entry's root, link and folder
 * flags and its suffix. Icons come from the application's style at the time of the call, and type
 * names from the translation catalogue.
 */
#include "ui/FileKindIconProvider.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStyle>

QIcon FileKindIconProvider::icon(IconType type) const
{
    QStyle* style = QApplication::style();
    switch (type) {
    case Computer: return style->standardIcon(QStyle::SP_ComputerIcon);
    case Desktop: return style->standardIcon(QStyle::SP_DesktopIcon);
    case Trashcan: return style->standardIcon(QStyle::SP_TrashIcon);
    case Network: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case Drive: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case Folder: return style->standardIcon(QStyle::SP_DirIcon);
    case File: break;
    }
    return style->standardIcon(QStyle::SP_FileIcon);
}

QIcon FileKindIconProvider::icon(const QFileInfo& info) const
{
    QStyle* style = QApplication::style();
    if (info.isRoot())
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    // Must come before the folder test: isDir() follows links, so a link to a folder would
    // otherwise get the plain folder icon. A broken link counts as no folder and gets the file
    // link icon.
    if (info.isSymLink())
        return style->standardIcon(info.isDir() ? QStyle::SP_DirLinkIcon : QStyle::SP_FileLinkIcon);
    return style->standardIcon(info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

QString FileKindIconProvider::type(const QFileInfo& info) const
{
    // In the file dialog's words, which the toolkit's translations give in
    // the interface's language.
    const auto text = [](const char* english) { return QCoreApplication::translate("QFileDialog", english); };
    if (info.isRoot())
        return text("Drive");
    // Here folders come before links, so a link to a folder is named as a folder though its icon
    // shows a link.
    if (info.isDir())
        return text("Folder");
    if (info.isSymLink())
        return text("Shortcut");
    // Only the part after the last dot counts: "a.tar.gz" gives "gz File", before translation.
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? text("File") : text("%1 File").arg(suffix);
}
