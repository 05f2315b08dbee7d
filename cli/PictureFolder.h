#pragma once

#include "model/RcpPicture.h"

#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

// A folder the command line writes pictures into, each a file named after
// its record with a running number: "0001 Окрошка.jpg", "0002 Окрошка 2.webp".
// A name that is taken already is refused rather than overwritten, and a
// link in the folder is never followed.
class PictureFolder
{
public:
    // Raised at the first file that cannot be written.
    struct WriteFailure {
        QString message;
    };

    PictureFolder() = default;
    ~PictureFolder();
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    // Opens dir, made when missing; false with why when it cannot be written to.
    bool Open(const QString& dir, QString* why);

    // Writes a record's pictures in their order and gives the names they
    // were written under, one for each. A picture whose bytes in the
    // collection are damaged is said to err and left out, its name empty.
    // Throws WriteFailure.
    QStringList WriteAll(const QString& name, const std::vector<RcpPicture>& pictures, QIODevice& err);

    // Whether a picture was left out for its damaged bytes.
    bool Damaged() const { return m_bDamaged; }

    // A record's name as a file name: no slashes, zero or control
    // characters, no leading dots or blanks, at most 200 bytes of UTF-8;
    // "picture" when nothing is left.
    static QString SafeName(const QString& name);
    // The file name extension for a picture type ("jpg", "png", "webp", else "bin").
    static QString Suffix(const QString& type);

private:
    void Write(const QByteArray& file, const QByteArray& bytes, const QString& shown);

    int m_dirFd = -1;
    QString m_strDir;
    int m_nCount = 0;
    bool m_bDamaged = false;
};
