#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// A picture's bytes as files and pages carry them: the type told from the
// bytes themselves (whatever a name or a server says), and the data: address
// a page may give its picture in.
class PictureBytes
{
public:
    // The most bytes a picture is taken with, fetched or decoded: as a page
    // and the pictures it names are held in memory while they are read.
    static constexpr qint64 kMaxSize = qint64(10) << 20;

    // image/jpeg, image/png or image/webp by the bytes' start; empty for
    // anything else, which the records do not take.
    static QString Type(const QByteArray& bytes);
    // The file name's suffix for a type, with its dot: ".jpg"; ".bin" for one unknown.
    static QString Suffix(const QString& type);

    // Whether text is a data: address.
    static bool IsDataAddress(QStringView text);
    // The bytes of a data: address, base64 or percent-encoded; false when it
    // is none or holds more than kMaxSize bytes.
    static bool FromDataAddress(QStringView text, QByteArray* bytes);
    // "data:image/jpeg;base64,...".
    static QByteArray DataAddress(const QString& type, const QByteArray& bytes);
};
