#include "ui/PictureImport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace {

const char* const kNotAPicture = "The file is not a picture Tarvel can read.";

// The stored type of a format the reader names; empty for one kept as
// another type.
QString KeptType(const QByteArray& format)
{
    if (format == "jpeg" || format == "jpg")
        return QStringLiteral("image/jpeg");
    if (format == "png")
        return QStringLiteral("image/png");
    if (format == "webp")
        return QStringLiteral("image/webp");
    return QString();
}

// Made smaller, a picture is written as JPEG unless it has transparency;
// otherwise as PNG, which loses nothing of what came.
std::optional<RcpPicture> Encoded(const QImage& image, bool shrunk, QString* error)
{
    const bool png = !shrunk || PictureImport::HasTransparency(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, png ? "png" : "jpeg");
    if (!png)
        writer.setQuality(90);
    // Without transparent pixels an alpha channel says nothing JPEG could keep.
    const QImage written = png ? image : image.convertToFormat(QImage::Format_RGB32);
    if (!writer.write(written)) {
        if (error)
            *error = QStringLiteral("The picture could not be stored.");
        return std::nullopt;
    }
    return RcpPicture::FromBytes(png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"), bytes);
}

QSize Shrunk(const QSize& size)
{
    return size.scaled(PictureImport::kMaxSide, PictureImport::kMaxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

bool PictureImport::HasTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

std::optional<RcpPicture> PictureImport::FromBytes(const QByteArray& bytes, bool shrink, QString* error)
{
    if (bytes.size() > kMaxBytes) {
        if (error)
            *error = QStringLiteral("The picture is too large.");
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A picture made again is turned as the camera said, since its new bytes
    // carry no such note; bytes kept as they came are turned when shown.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (format.isEmpty() || !reader.canRead() || !size.isValid() || size.isEmpty()) {
        if (error)
            *error = QString::fromLatin1(kNotAPicture);
        return std::nullopt;
    }
    const QString type = KeptType(format);
    const bool large = qMax(size.width(), size.height()) > kMaxSide;
    if (!type.isEmpty() && !(shrink && large)) {
        // Read once through, so that bytes whose head looks right but that
        // hold no picture do not come in.
        QImageReader check(&buffer);
        buffer.seek(0);
        check.setScaledSize(size.scaled(64, 64, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        if (check.read().isNull()) {
            if (error)
                *error = QString::fromLatin1(kNotAPicture);
            return std::nullopt;
        }
        return RcpPicture::FromBytes(type, bytes);
    }
    if (shrink && large)
        reader.setScaledSize(Shrunk(size));
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = QString::fromLatin1(kNotAPicture);
        return std::nullopt;
    }
    return Encoded(image, shrink && large, error);
}

std::optional<RcpPicture> PictureImport::FromFile(const QString& path, bool shrink, QString* error)
{
    QFile file(path);
    if (QFileInfo(path).size() > kMaxBytes) {
        if (error)
            *error = QStringLiteral("The picture is too large.");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file could not be read.");
        return std::nullopt;
    }
    return FromBytes(file.read(kMaxBytes + 1), shrink, error);
}

std::optional<RcpPicture> PictureImport::FromImage(const QImage& image, bool shrink, QString* error)
{
    if (image.isNull()) {
        if (error)
            *error = QString::fromLatin1(kNotAPicture);
        return std::nullopt;
    }
    if (shrink && qMax(image.width(), image.height()) > kMaxSide)
        return Encoded(image.scaled(Shrunk(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), true,
                       error);
    return Encoded(image, false, error);
}
