#include "cli/PicturesCommand.h"

#include "cli/CliSupport.h"
#include "storage/CliFiles.h"
#include "storage/CollectionSink.h"
#include "storage/DocumentErrors.h"

#include <QCommandLineParser>
#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Raised to end the copy at the first file that cannot be written.
struct WriteFailure {
    QString message;
};

// Writes each picture as it comes, the record's name on it.
class PictureFiles : public CollectionSink
{
public:
    PictureFiles(int dirFd, const QString& dir, QIODevice& err) : m_dirFd(dirFd), m_strDir(dir), m_err(err) {}

    void BeginBook(const RcpBook& book, int) override
    {
        if (book.GetExtras())
            WriteAll(book.m_strName, book.GetExtras()->m_pictures);
    }
    void AddRecipe(const Recipe& recipe) override
    {
        if (recipe.GetExtras())
            WriteAll(recipe.m_strName, recipe.GetExtras()->m_pictures);
    }
    void EndBook() override {}

    bool Damaged() const { return m_bDamaged; }

private:
    void WriteAll(const QString& name, const std::vector<RcpPicture>& pictures)
    {
        for (size_t i = 0; i < pictures.size(); ++i) {
            const RcpPicture& picture = pictures[i];
            QString file = QStringLiteral("%1 %2").arg(++m_nCount, 4, 10, QLatin1Char('0')).arg(PicturesCommand::SafeName(name));
            if (i > 0)
                file += QStringLiteral(" %1").arg(i + 1);
            file += QLatin1Char('.') + PicturesCommand::Suffix(picture.m_strType);
            const QString shown = m_strDir + QLatin1Char('/') + file;
            const QByteArray bytes = picture.Bytes();
            if (bytes.size() != picture.Size()) {
                Say(m_err, QStringLiteral("%1: the picture's bytes in the collection are damaged.").arg(shown));
                m_bDamaged = true;
                continue;
            }
            Write(QFile::encodeName(file), bytes, shown);
        }
    }

    void Write(const QByteArray& file, const QByteArray& bytes, const QString& shown)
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
            const ssize_t n = ::write(fd, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int error = errno;
                ::close(fd);
                throw WriteFailure{QStringLiteral("Can not write %1: %2.").arg(shown, QString::fromLocal8Bit(std::strerror(error)))};
            }
            p += n;
            left -= n;
        }
        if (::close(fd) != 0)
            throw WriteFailure{QStringLiteral("Can not write %1: %2.").arg(shown, QString::fromLocal8Bit(std::strerror(errno)))};
    }

    int m_dirFd;
    QString m_strDir;
    QIODevice& m_err;
    int m_nCount = 0;
    bool m_bDamaged = false;
};

} // namespace

bool PicturesCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--pictures"));
}

QString PicturesCommand::SafeName(const QString& name)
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

QString PicturesCommand::Suffix(const QString& type)
{
    if (type == QLatin1String("image/jpeg"))
        return QStringLiteral("jpg");
    if (type == QLatin1String("image/png"))
        return QStringLiteral("png");
    if (type == QLatin1String("image/webp"))
        return QStringLiteral("webp");
    return QStringLiteral("bin");
}

int PicturesCommand::Run(const QStringList& args, QIODevice&, QIODevice& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Write every picture of the collection FILE to DIR, one file each."));
    const QCommandLineOption picturesOption(QStringLiteral("pictures"), QStringLiteral("The collection."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption outputOption(QStringLiteral("o"), QStringLiteral("The folder the pictures go to."),
                                          QStringLiteral("DIR"));
    parser.addOptions({picturesOption, outputOption});
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    if (!parser.positionalArguments().isEmpty())
        return UsageError(err, QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()),
                          parser);
    if (parser.values(picturesOption).size() != 1 || parser.values(outputOption).size() != 1)
        return UsageError(err, QStringLiteral("--pictures takes one FILE and -o DIR"), parser);
    const QString input = parser.value(picturesOption);
    const QString dir = parser.value(outputOption);
    if (input.isEmpty() || dir.isEmpty())
        return UsageError(err, QStringLiteral("FILE and DIR must not be empty"), parser);
    if (!RegularFilesOrSay(err, {input}) || !OpensAsCollectionOrSay(input, err))
        return 1;

    const QByteArray dirName = QFile::encodeName(dir);
    if (::mkdir(dirName.constData(), 0777) != 0 && errno != EEXIST) {
        Say(err, QStringLiteral("Can not make the folder %1: %2.").arg(dir, QString::fromLocal8Bit(std::strerror(errno))));
        return 1;
    }
    const int dirFd = ::open(dirName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        Say(err, QStringLiteral("%1 is not a folder that can be written to.").arg(dir));
        return 1;
    }
    PictureFiles files(dirFd, dir, err);
    int status = 0;
    try {
        StreamCollection(input, files, &err);
    } catch (const WriteFailure& failure) {
        Say(err, failure.message);
        status = 1;
    } catch (const InputReadFailure& failure) {
        Say(err, DescribeOpenFailure(failure.cause));
        status = 1;
    }
    ::close(dirFd);
    return status != 0 || files.Damaged() ? 1 : 0;
}
