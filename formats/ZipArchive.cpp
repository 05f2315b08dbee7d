/*
 * Reads zip members into memory through libzip, which gets at the device by way of a callback.
 * Open must succeed before members are named or read, since those calls go to the archive handle
 * it sets. The device is borrowed: it must outlive this object, and libzip moves its position as
 * it reads.
 */
#include "formats/ZipArchive.h"

#include <QIODevice>

#include <zip.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kChunk = qsizetype(64) << 10;

// Lower case, as the text is used inside a longer message. It is copied, so it outlasts the error
// it came from, but must be taken before that error is released.
QString ErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error)).toLower();
}

} // namespace

// libzip's view of the device: a seekable source that only reads.
class ZipArchive::Source
{
public:
    static zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return Handle(*static_cast<QIODevice*>(state), data, length, command);
    }

private:
    static zip_int64_t Handle(QIODevice& device, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        // libzip asks for the last error through ZIP_SOURCE_ERROR; a read
        // error is all this source has.
        switch (command) {
        case ZIP_SOURCE_OPEN:
            // Offsets count from the start of the device, wherever it stood before.
            return device.seek(0) ? 0 : -1;
        case ZIP_SOURCE_READ: {
            // A request is held to 1 GiB so that the unsigned length fits the signed types; libzip
            // accepts a shorter read, and 0 means the end.
            const qint64 read = device.read(static_cast<char*>(data), qint64(std::min<zip_uint64_t>(length, 1u << 30)));
            return read < 0 ? -1 : read;
        }
        // Nothing to release: the device belongs to the caller.
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t))
                return -1;
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = zip_uint64_t(device.size());
            // Only fields flagged in valid count, and the size is the one thing known here.
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: {
            zip_error_t error;
            zip_error_init_with_code(&error, ZIP_ER_READ);
            const zip_int64_t size = zip_error_to_data(&error, data, length);
            zip_error_fini(&error);
            return size;
        }
        case ZIP_SOURCE_SEEK: {
            zip_error_t error;
            zip_error_init(&error);
            // Turns libzip's offset and origin (start, current position or end) into an absolute
            // position, or a negative number if it falls outside the device.
            const zip_int64_t to = zip_source_seek_compute_offset(zip_uint64_t(device.pos()), zip_uint64_t(device.size()),
                                                                  data, length, &error);
            zip_error_fini(&error);
            return to < 0 || !device.seek(to) ? -1 : 0;
        }
        case ZIP_SOURCE_TELL:
            return device.pos();
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default:
            return -1;
        }
    }
};

bool ZipArchive::IsZip(const QByteArray& head)
{
    // A member's header, or the end record of an archive with none.
    return head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06");
}

ZipArchive::ZipArchive(QIODevice& device) : m_device(device) {}

// Discarding closes the archive without trying to write it, and frees the source with it. This
// also covers an archive that Open refused for its number of members.
ZipArchive::~ZipArchive()
{
    if (m_pArchive)
        zip_discard(m_pArchive);
}

bool ZipArchive::Open(qint64 maxMembers, QString* why)
{
    // The directory of a zip archive is at its end, so the device has to seek.
    if (m_device.isSequential()) {
        *why = QStringLiteral("a zip archive must be read from a file");
        return false;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(&Source::Call, &m_device, &error);
    if (source)
        m_pArchive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_pArchive) {
        *why = QStringLiteral("damaged zip archive: %1").arg(ErrorText(&error));
        // libzip takes over the source only when opening succeeds; after a failure it is still
        // ours to free.
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    m_nCount = zip_get_num_entries(m_pArchive, 0);
    if (m_nCount > maxMembers) {
        *why = QStringLiteral("zip archive of %1 members, more than the %2 read").arg(m_nCount).arg(maxMembers);
        return false;
    }
    return true;
}

QString ZipArchive::Name(qint64 index) const
{
    // With this flag libzip gives the name as UTF-8, converting it from the encoding it guesses.
    const char* name = zip_get_name(m_pArchive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    QString text = QString::fromUtf8(name ? name : "");
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

bool ZipArchive::IsFolder(qint64 index) const
{
    // A zip archive marks a folder by a slash at the end of its name. The raw bytes are enough to
    // see it.
    const char* name = zip_get_name(m_pArchive, zip_uint64_t(index), ZIP_FL_ENC_RAW);
    return name && *name && name[std::strlen(name) - 1] == '/';
}

bool ZipArchive::IsUnsafeName(const QString& name)
{
    QString path = name;
    // Backslashes count as separators too, so "..\x" is caught. Parts are compared whole: "a/../b"
    // is refused, "a..b/c" is not.
    path.replace(u'\\', u'/');
    if (path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return true;
    for (const QStringView part : QStringView(path).split(u'/'))
        if (part == u"..")
            return true;
    return false;
}

// Memory grows with the bytes that really come out, not with the size the archive declares. out is
// filled only on success and stays empty otherwise.
bool ZipArchive::Read(qint64 index, qint64 limit, QByteArray* out, QString* why, qint64* inflated)
{
    out->clear();
    if (inflated)
        *inflated = 0;
    zip_file_t* file = zip_fopen_index(m_pArchive, zip_uint64_t(index), 0);
    if (!file) {
        *why = ErrorText(zip_get_error(m_pArchive));
        return false;
    }
    QByteArray bytes;
    bool ok = true;
    for (;;) {
        // One byte past the limit tells that the member goes on beyond it.
        const qint64 room = std::min<qint64>(kChunk, limit + 1 - bytes.size());
        // With a limit of 100, a member of 100 bytes leaves room for 1 more, reads 0 and ends
        // well; one of 101 bytes fills the room and fails here.
        if (room <= 0) {
            *why = QStringLiteral("expands to more than %1 MB").arg(limit >> 20);
            ok = false;
            break;
        }
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(room));
        const zip_int64_t read = zip_fread(file, bytes.data() + at, zip_uint64_t(room));
        if (read < 0) {
            *why = ErrorText(zip_file_get_error(file));
            ok = false;
            break;
        }
        // Trims the chunk to what was read. The loop goes on until a read gives 0, since a wrong
        // CRC shows only when the end is reached.
        bytes.resize(at + qsizetype(read));
        if (read == 0)
            break;
    }
    zip_fclose(file);
    if (inflated)
        *inflated = bytes.size();
    if (ok)
        *out = std::move(bytes);
    return ok;
}
