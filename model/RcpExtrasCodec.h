#pragma once

#include "model/RcpExtras.h"

#include <QByteArray>

#include <vector>

// Extras as bytes, for a collection file's extension and for the recovery
// journal: a list of fields, each a one-byte tag, its length (4 bytes) and
// its value, so that a reader skips a field it does not know. Numbers are
// little-endian; a text is its length in bytes (4 bytes) and its UTF-8.
//
//   1 pictures     count (4), then each: type, caption (texts); then with
//                  Pictures::placed where the bytes lie apart (offset, 8
//                  bytes; length, 4; CRC-32, 4), with Pictures::withBytes
//                  the bytes' length (4) and the bytes themselves
//   2 tags         count (4), then the texts
//   3 servings     the amount (IEEE 754 double, 8 bytes), the word (text)
//   4 source       a text
//   5 times        preparation, cooking and total minutes (4 bytes each)
//   6 description  a text
//
// Fields not given are left out; a field is never written twice.
namespace RcpExtrasCodec {

enum class Pictures {
    placed,     // where the bytes lie apart: a collection file's picture bytes
    withBytes,  // the bytes follow each picture
};

// Where the bytes of a picture lie apart, as Pictures::placed gives it.
struct PicturePlace {
    qint64 offset = 0;
    qint64 size = 0;
    quint32 crc = 0;
};

// Pictures whose bytes belong in the output of Pictures::withBytes but are
// not copied into it now: each is noted with the position in out where its
// bytes go, and every length before them counts them. Whoever writes the
// output out puts the bytes in (a thread of its own, for pictures of
// hundreds of megabytes).
struct DeferredPictures {
    struct Entry {
        qsizetype at;
        RcpPicture picture;
    };
    std::vector<Entry> entries;
    // The bytes of all entries, as out would hold them.
    qint64 bytes = 0;
};

// With Pictures::placed, offsets holds the offset of each picture's bytes
// (their size and CRC-32 are the picture's own); with Pictures::withBytes and
// deferred given, the pictures' bytes are noted there and not copied.
void Encode(const RcpRecipeExtras& extras, QByteArray& out, Pictures pictures,
            const std::vector<qint64>* offsets = nullptr, DeferredPictures* deferred = nullptr);
void Encode(const RcpBookExtras& extras, QByteArray& out, Pictures pictures,
            const std::vector<qint64>* offsets = nullptr, DeferredPictures* deferred = nullptr);

// Decodes size bytes at data into extras (cleared first). False when they are
// not such fields; extras then hold what was read before the fault. With
// Pictures::placed the pictures come without bytes, and places (when given)
// gets where each one's bytes lie, for the caller to find them. A servings
// amount that is no finite positive number, and a time outside
// 0..kMaxMinutes, read as not given.
bool Decode(const char* data, qsizetype size, RcpRecipeExtras& extras, Pictures pictures,
            std::vector<PicturePlace>* places = nullptr);
bool Decode(const char* data, qsizetype size, RcpBookExtras& extras, Pictures pictures,
            std::vector<PicturePlace>* places = nullptr);

inline constexpr qint32 kMaxMinutes = 1000000;

} // namespace RcpExtrasCodec
