/*
 * Turns stat results into stamps that can be compared to see whether a file changed between two
 * looks.
 */
#include "storage/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

FileStamp FileStamp::Of(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = qint64(st.st_size);
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    return stamp;
}

FileStamp FileStamp::Of(const QString& path)
{
    struct stat st;
    // Any failure of stat, not only a missing file, gives the stamp of no file.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileStamp();
    return Of(st);
}

bool FileStamp::operator==(const FileStamp& other) const
{
    // Two absent files are equal; an absent one never equals a present one.
    if (!exists || !other.exists)
        return exists == other.exists;
    // Inode numbers are unique only within a device, so both are compared.
    return size == other.size && mtimeNs == other.mtimeNs && device == other.device && inode == other.inode;
}
