/*
 * Recognises a picture's type by its first bytes and converts between picture bytes and data:
 * addresses. The type that Type gives is what Suffix and DataAddress expect.
 */
#include "formats/PictureBytes.h"

QString PictureBytes::Type(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    // Bytes 4 to 7 hold a length that differs from file to file, so the two marks are compared
    // separately. RIFF alone would also match WAV and AVI files.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return QString();
}

QString PictureBytes::Suffix(const QString& type)
{
    if (type == QLatin1String("image/jpeg"))
        return QStringLiteral(".jpg");
    if (type == QLatin1String("image/png"))
        return QStringLiteral(".png");
    if (type == QLatin1String("image/webp"))
        return QStringLiteral(".webp");
    return QStringLiteral(".bin");
}

bool PictureBytes::IsDataAddress(QStringView text)
{
    return text.trimmed().startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

bool PictureBytes::FromDataAddress(QStringView text, QByteArray* bytes)
{
    text = text.trimmed();
    if (!IsDataAddress(text))
        return false;
    // The first comma ends the address's header; later ones belong to the data.
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return false;
    const QStringView data = text.mid(comma + 1);
    const bool base64 = text.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive);
    // Known too long before anything is decoded: base64 takes four
    // characters for three bytes, a percent escape three for one.
    if ((base64 ? data.size() / 4 * 3 : data.size() / 3) > kMaxSize)
        return false;
    QByteArray ascii = data.toLatin1();
    if (base64) {
        // Line breaks and spaces are allowed between the characters.
        ascii.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
        // A character outside the alphabet refuses the whole address instead of being skipped, and
        // bytes is left as it was.
        const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        *bytes = decoded.decoded;
    } else {
        *bytes = QByteArray::fromPercentEncoding(ascii);
    }
    // The estimate above is low for percent-encoded text with few escapes: 12 MB of plain
    // characters count as 4 MB there but decode to 12 MB, which is caught here.
    return bytes->size() <= kMaxSize;
}

QByteArray PictureBytes::DataAddress(const QString& type, const QByteArray& bytes)
{
    return "data:" + type.toLatin1() + ";base64," + bytes.toBase64();
}
