/*
 * Writes pictures as new files into one folder through POSIX calls. Open must succeed before
 * WriteAll is used: it keeps a descriptor of the folder, and files are created relative to that,
 * so renaming the folder meanwhile does not redirect them. WriteAll builds the names, leaves out
 * damaged pictures and passes the others to Write, which throws at the first failure. The running
 * number carries on from call to call and keeps records of the same name apart.
 */
#include "cli/PictureFolder.h"

#include "cli/CliSupport.h"

#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PictureFolder::~PictureFolder()
{
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

bool PictureFolder::Open(const QString& dir, QString* why)
{
    const QByteArray dirName = QFile::encodeName(dir);
    // A name that exists passes here whatever it is; O_DIRECTORY in the open below turns away one
    // that is not a folder.
    if (::mkdir(dirName.constData(), 0777) != 0 && errno != EEXIST) {
        *why = QStringLiteral("Can not make the folder %1: %2.").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_dirFd = ::open(dirName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0) {
        *why = QStringLiteral("%1 is not a folder that can be written to.").arg(dir);
        return false;
    }
    m_strDir = dir;
    return true;
}

QStringList PictureFolder::WriteAll(const QString& name, const std::vector<RcpPicture>& pictures, QIODevice& err)
{
    QStringList names;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const RcpPicture& picture = pictures[i];
        // With m_nCount at 1, the second PNG of a record "Soup" becomes "0002 Soup 2.png". A
        // damaged picture uses up its number too.
        QString file = QStringLiteral("%1 %2").arg(++m_nCount, 4, 10, QLatin1Char('0')).arg(SafeName(name));
        if (i > 0)
            file += QStringLiteral(" %1").arg(i + 1);
        file += QLatin1Char('.') + Suffix(picture.m_strType);
        const QString shown = m_strDir + QLatin1Char('/') + file;
        const QByteArray bytes = picture.Bytes();
        if (bytes.size() != picture.Size()) {
            Say(err, QStringLiteral("%1: the picture's bytes in the collection are damaged.").arg(shown));
            m_bDamaged = true;
            // The empty entry keeps names in step with pictures, index by index.
            names << QString();
            continue;
        }
        Write(QFile::encodeName(file), bytes, shown);
        names << file;
    }
    return names;
}

void PictureFolder::Write(const QByteArray& file, const QByteArray& bytes, const QString& shown)
{
    // O_EXCL: a name taken already, by a file or a link, is refused.
    const int fd = ::openat(m_dirFd, file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw WriteFailure{errno == EEXIST ? QStringLiteral("%1 exists already; it is not overwritten.").arg(shown)
                                           : QStringLiteral("Can not write %1: %2.").arg(shown, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked: if 4096 of 10000 are taken, p moves on by 4096
        // and 5904 are left.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first, because close may change errno before the message is built.
            const int error = errno;
            ::close(fd);
            throw WriteFailure{QStringLiteral("Can not write %1: %2.").arg(shown, QString::fromLocal8Bit(std::strerror(error)))};
        }
        p += n;
        left -= n;
    }
    // Some file systems report a failed write only at close, so its result counts as part of the
    // write.
    if (::close(fd) != 0)
        throw WriteFailure{QStringLiteral("Can not write %1: %2.").arg(shown, QString::fromLocal8Bit(std::strerror(errno)))};
}

// A long name loses characters from its end until its UTF-8 form fits: 101 Cyrillic letters take
// 202 bytes, so one goes. A surrogate pair is cut as a whole, as half of one is not valid text.
QString PictureFolder::SafeName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe += (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7F) ? QLatin1Char('_') : c;
    qsizetype start = 0;
    while (start < safe.size() && (safe[start] == QLatin1Char('.') || safe[start].isSpace()))
        ++start;
    safe = safe.mid(start).trimmed();
    // Room in a file name (255 bytes) for the number and the suffix.
    while (safe.toUtf8().size() > 200)
        safe.chop(safe.size() > 1 && safe[safe.size() - 1].isLowSurrogate() ? 2 : 1);
    return safe.isEmpty() ? QStringLiteral("picture") : safe;
}

QString PictureFolder::Suffix(const QString& type)
{
    if (type == QLatin1String("image/jpeg"))
        return QStringLiteral("jpg");
    if (type == QLatin1String("image/png"))
        return QStringLiteral("png");
    if (type == QLatin1String("image/webp"))
        return QStringLiteral("webp");
    return QStringLiteral("bin");
}
