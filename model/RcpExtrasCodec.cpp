/*
 * Turns extras into a list of tagged fields and back. Encode appends to the caller's array, and
 * each field goes through PutField, which fills in the length once the value is written. Decode
 * clears the extras and lets ReadFields cut the list into one bounded In per field, which a lambda
 * reads according to its tag. A value left out by Encode therefore comes back as its default. Both
 * directions must agree on tags, order of values and byte order.
 */
#include "model/RcpExtrasCodec.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace RcpExtrasCodec {

namespace {

// The numbers are part of the stored bytes, so one in use must keep its meaning. ReadFields checks
// for repeats only below 32.
enum Tag : quint8 {
    tagPictures = 1,
    tagTags = 2,
    tagServings = 3,
    tagSource = 4,
    tagTimes = 5,
    tagDescription = 6,
};

// Shifting gives the same bytes on any machine: 0x01020304 becomes 04 03 02 01.
void PutDWord(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

void PutText(QByteArray& out, const QString& text)
{
    // The length counts UTF-8 bytes, not characters: "л" is one QChar but gives length 2.
    const QByteArray utf8 = text.toUtf8();
    PutDWord(out, quint32(utf8.size()));
    out.append(utf8);
}

void PutQWord(QByteArray& out, quint64 value)
{
    PutDWord(out, quint32(value));
    PutDWord(out, quint32(value >> 32));
}

// Where a field goes: out, and the bytes of deferred pictures that count as
// part of it though they are not in it yet.
struct Out {
    QByteArray& bytes;
    DeferredPictures* deferred;

    // The end as it will be once deferred bytes are in: 50 bytes here and 1000 deferred give 1050.
    qint64 End() const { return bytes.size() + (deferred ? deferred->bytes : 0); }
};

// A field: its tag and length, then what fill appends.
template <class Fill>
void PutField(Out& out, Tag tag, Fill fill)
{
    out.bytes.append(char(tag));
    // An index rather than a pointer, since fill appends and may move the buffer.
    const qsizetype at = out.bytes.size();
    PutDWord(out.bytes, 0);
    const qint64 start = out.End();
    fill();
    // Measured with End, so 30 bytes written and 1000 deferred give 1030, the length a reader
    // meets in the finished output.
    const quint32 length = quint32(out.End() - start);
    for (int i = 0; i < 4; ++i)
        out.bytes[at + i] = char(length >> (8 * i));
}

void PutPictures(Out& out, const std::vector<RcpPicture>& pictures, Pictures mode, const std::vector<qint64>* offsets)
{
    if (pictures.empty())
        return;
    PutField(out, tagPictures, [&] {
        PutDWord(out.bytes, quint32(pictures.size()));
        for (size_t i = 0; i < pictures.size(); ++i) {
            const RcpPicture& picture = pictures[i];
            PutText(out.bytes, picture.m_strType);
            PutText(out.bytes, picture.m_strCaption);
            if (mode == Pictures::placed) {
                // A picture without a given offset gets 0, so the record keeps its layout.
                PutQWord(out.bytes, quint64(offsets && i < offsets->size() ? (*offsets)[i] : 0));
                PutDWord(out.bytes, quint32(picture.Size()));
                PutDWord(out.bytes, picture.Crc());
            } else if (out.deferred) {
                PutDWord(out.bytes, quint32(picture.Size()));
                // The position is an index into the array as it stands, without earlier deferred
                // bytes. If the first picture has 100 bytes, the second one's final place is its
                // at plus 100.
                out.deferred->entries.push_back({out.bytes.size(), picture});
                out.deferred->bytes += picture.Size();
            } else {
                const QByteArray bytes = picture.Bytes();
                PutDWord(out.bytes, quint32(bytes.size()));
                out.bytes.append(bytes);
            }
        }
    });
}

// Reads little-endian values from a field; a read past its end fails it.
class In
{
public:
    In(const char* data, qsizetype size) : m_p(data), m_end(data + size) {}
    bool Ok() const { return m_bOk; }
    bool AtEnd() const { return m_p == m_end; }
    qsizetype Left() const { return m_end - m_p; }

    // Failure sticks: after one bad read every later one fails too, so callers may read several
    // values and check Ok once. Comparing with Left avoids moving a pointer past the end.
    bool Need(qint64 bytes)
    {
        if (!m_bOk || bytes < 0 || bytes > Left())
            m_bOk = false;
        return m_bOk;
    }
    quint8 Byte() { return Need(1) ? quint8(*m_p++) : 0; }
    quint32 DWord()
    {
        if (!Need(4))
            return 0;
        // Unsigned bytes, because a plain char of 0xFF may be negative and would fill the upper
        // bits.
        const auto* u = reinterpret_cast<const uchar*>(m_p);
        m_p += 4;
        return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
    }
    quint64 QWord()
    {
        // Read in its own statement: the operands of | have no fixed order, and the low half must
        // come first.
        const quint64 low = DWord();
        return low | quint64(DWord()) << 32;
    }
    double Double()
    {
        if (!Need(8))
            return 0;
        quint64 bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | quint8(m_p[i]);
        m_p += 8;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QString Text()
    {
        const quint32 length = DWord();
        // If the length itself could not be read it is 0, but Need still fails because the earlier
        // failure sticks.
        if (!Need(length))
            return QString();
        const QString text = QString::fromUtf8(m_p, qsizetype(length));
        m_p += length;
        return text;
    }
    // A picture's type: the few this program writes are shared rather than
    // made anew for each of thousands of pictures.
    QString PictureType()
    {
        static const std::pair<QByteArray, QString> known[] = {
            {QByteArrayLiteral("image/jpeg"), QStringLiteral("image/jpeg")},
            {QByteArrayLiteral("image/png"), QStringLiteral("image/png")},
            {QByteArrayLiteral("image/webp"), QStringLiteral("image/webp")},
        };
        const quint32 length = DWord();
        if (!Need(length))
            return QString();
        const QByteArrayView raw(m_p, qsizetype(length));
        m_p += length;
        for (const auto& [utf8, text] : known)
            if (raw == utf8)
                return text;
        return QString::fromUtf8(raw);
    }
    QByteArray Bytes(quint32 length)
    {
        if (!Need(length))
            return QByteArray();
        // This constructor copies, so the result does not depend on the input buffer staying
        // alive.
        const QByteArray bytes(m_p, qsizetype(length));
        m_p += length;
        return bytes;
    }
    // The next field's tag and its bytes.
    bool Field(quint8* tag, In* field)
    {
        *tag = Byte();
        const quint32 length = DWord();
        if (!Need(length))
            return false;
        *field = In(m_p, qsizetype(length));
        // Steps over the whole field however much its reader takes, which is what lets unknown
        // tags be skipped.
        m_p += length;
        return true;
    }

private:
    const char* m_p;
    const char* m_end;
    bool m_bOk = true;
};

bool ReadPictures(In& in, std::vector<RcpPicture>& pictures, Pictures mode, std::vector<PicturePlace>* places)
{
    const quint32 count = in.DWord();
    // Each picture takes at least its two text lengths, and its place.
    const quint32 least = mode == Pictures::placed ? 24 : 8;
    // Checked before reserve, so a damaged count cannot ask for huge memory: 80 bytes left allow
    // at most 3 placed pictures.
    if (!in.Ok() || count > quint32(in.Left() / least))
        return false;
    pictures.reserve(count);
    if (places)
        places->clear();
    for (quint32 i = 0; i < count && in.Ok(); ++i) {
        const QString type = in.PictureType();
        const QString caption = in.Text();
        QByteArray bytes;
        PicturePlace place;
        if (mode == Pictures::withBytes) {
            bytes = in.Bytes(in.DWord());
        } else {
            // Dropping the top bit keeps the offset from turning negative as a qint64.
            place.offset = qint64(in.QWord() & 0x7FFFFFFFFFFFFFFFull);
            place.size = in.DWord();
            place.crc = in.DWord();
        }
        // A picture cut short is not added, so places stays in step with pictures, index by index.
        if (!in.Ok())
            break;
        pictures.push_back(RcpPicture::FromBytes(type, bytes, caption));
        if (places && mode == Pictures::placed)
            places->push_back(place);
    }
    return in.Ok();
}

qint32 Minutes(quint32 value)
{
    // The comparison is unsigned, so a stored -1 arrives as 4294967295 and reads as 0.
    return value <= quint32(kMaxMinutes) ? qint32(value) : 0;
}

// Walks the fields, handing each known one to read; unknown tags are passed over.
template <class Read>
bool ReadFields(const char* data, qsizetype size, Read read)
{
    In in(data, size);
    quint32 seen = 0;
    while (in.Ok() && !in.AtEnd()) {
        quint8 tag = 0;
        In field(nullptr, 0);
        if (!in.Field(&tag, &field))
            return false;
        // A field twice is no field list this program writes.
        if (tag < 32) {
            // One bit per tag: tag 3 sets 8. Larger tags are not tracked, as a 32-bit value cannot
            // be shifted that far.
            if (seen & (1u << tag))
                return false;
            seen |= 1u << tag;
        }
        if (!read(tag, field))
            return false;
    }
    return in.Ok();
}

} // namespace

// Appends without clearing bytes, so earlier content stays; empty extras add nothing.
void Encode(const RcpRecipeExtras& extras, QByteArray& bytes, Pictures pictures, const std::vector<qint64>* offsets,
            DeferredPictures* deferred)
{
    Out out{bytes, deferred};
    PutPictures(out, extras.m_pictures, pictures, offsets);
    if (!extras.m_tags.isEmpty()) {
        PutField(out, tagTags, [&] {
            PutDWord(bytes, quint32(extras.m_tags.size()));
            for (const QString& tag : extras.m_tags)
                PutText(bytes, tag);
        });
    }
    if (extras.m_dServings != 0 || !extras.m_strServingsUnit.isEmpty()) {
        PutField(out, tagServings, [&] {
            quint64 bits;
            // The bit pattern goes low half first, as Double expects: 4.0 is stored as six zero
            // bytes, then 10 40.
            std::memcpy(&bits, &extras.m_dServings, sizeof bits);
            PutDWord(bytes, quint32(bits));
            PutDWord(bytes, quint32(bits >> 32));
            PutText(bytes, extras.m_strServingsUnit);
        });
    }
    if (!extras.m_strSource.isEmpty())
        PutField(out, tagSource, [&] { PutText(bytes, extras.m_strSource); });
    // One time given writes all three, since the reader tells them apart by position only.
    if (extras.m_nPrepMinutes || extras.m_nCookMinutes || extras.m_nTotalMinutes) {
        PutField(out, tagTimes, [&] {
            PutDWord(bytes, quint32(extras.m_nPrepMinutes));
            PutDWord(bytes, quint32(extras.m_nCookMinutes));
            PutDWord(bytes, quint32(extras.m_nTotalMinutes));
        });
    }
}

void Encode(const RcpBookExtras& extras, QByteArray& bytes, Pictures pictures, const std::vector<qint64>* offsets,
            DeferredPictures* deferred)
{
    Out out{bytes, deferred};
    PutPictures(out, extras.m_pictures, pictures, offsets);
    if (!extras.m_strDescription.isEmpty())
        PutField(out, tagDescription, [&] { PutText(bytes, extras.m_strDescription); });
}

bool Decode(const char* data, qsizetype size, RcpRecipeExtras& extras, Pictures pictures,
            std::vector<PicturePlace>* places)
{
    extras = RcpRecipeExtras();
    return ReadFields(data, size, [&](quint8 tag, In& field) {
        switch (tag) {
        case tagPictures:
            return ReadPictures(field, extras.m_pictures, pictures, places);
        case tagTags: {
            const quint32 count = field.DWord();
            // Each text needs at least its 4-byte length, so 10 bytes left allow at most 2 tags.
            if (!field.Ok() || count > quint32(field.Left() / 4))
                return false;
            for (quint32 i = 0; i < count && field.Ok(); ++i) {
                const QString tag = field.Text();
                // A failed read also returns an empty string; without this check it would be added
                // as a tag.
                if (field.Ok())
                    extras.m_tags.append(tag);
            }
            return field.Ok();
        }
        case tagServings: {
            const double amount = field.Double();
            // A NaN, infinite or negative amount becomes 0 without failing the field, and the word
            // after it is still read.
            extras.m_dServings = std::isfinite(amount) && amount > 0 ? amount : 0;
            extras.m_strServingsUnit = field.Text();
            return field.Ok();
        }
        case tagSource:
            extras.m_strSource = field.Text();
            return field.Ok();
        case tagTimes:
            extras.m_nPrepMinutes = Minutes(field.DWord());
            extras.m_nCookMinutes = Minutes(field.DWord());
            extras.m_nTotalMinutes = Minutes(field.DWord());
            return field.Ok();
        default:
            return true;
        }
    });
}

bool Decode(const char* data, qsizetype size, RcpBookExtras& extras, Pictures pictures,
            std::vector<PicturePlace>* places)
{
    extras = RcpBookExtras();
    return ReadFields(data, size, [&](quint8 tag, In& field) {
        switch (tag) {
        case tagPictures:
            return ReadPictures(field, extras.m_pictures, pictures, places);
        case tagDescription:
            extras.m_strDescription = field.Text();
            return field.Ok();
        // Recipe-only tags, such as servings, end here in a book's list and are passed over.
        default:
            return true;
        }
    });
}

} // namespace RcpExtrasCodec
