#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
struct zip;

// A zip archive read from a seekable device through libzip, its members
// only ever read into memory: a member's name is for messages and never a
// file's path. Opening refuses an archive of more than maxMembers members;
// a member is read up to a limit, checked while it inflates, and its CRC
// checked when it ends.
class ZipArchive
{
public:
    // Whether the bytes start as a zip archive does.
    static bool IsZip(const QByteArray& head);

    explicit ZipArchive(QIODevice& device);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // false, with why, for a device that holds no whole archive or one of
    // too many members.
    bool Open(qint64 maxMembers, QString* why);
    qint64 Count() const { return m_nCount; }
    // The member's name as it can be shown, its control characters replaced.
    QString Name(qint64 index) const;
    bool IsFolder(qint64 index) const;
    // A name that would lead out of a folder it is unpacked into: absolute,
    // with a ".." part, or a drive.
    static bool IsUnsafeName(const QString& name);

    // The member's bytes into out. false, with why, when it is damaged (its
    // CRC too), encrypted, or larger than limit bytes. inflated, when given,
    // gets how many bytes came out, also of a member that failed.
    bool Read(qint64 index, qint64 limit, QByteArray* out, QString* why, qint64* inflated = nullptr);

private:
    class Source;

    QIODevice& m_device;
    zip* m_pArchive = nullptr;
    qint64 m_nCount = 0;
};
