#pragma once

#include "model/RcpExtras.h"

#include <QByteArray>

// Extras as bytes, for a collection file's extension and for the recovery
// journal: a list of fields, each a one-byte tag, its length (4 bytes) and
// its value, so that a reader skips a field it does not know. Numbers are
// little-endian; a text is its length in bytes (4 bytes) and its UTF-8.
//
//   1 pictures     count (4), then each: type, caption (texts); with
//                  Pictures::withBytes also the bytes' length (4) and bytes
//   2 tags         count (4), then the texts
//   3 servings     the amount (IEEE 754 double, 8 bytes), the word (text)
//   4 source       a text
//   5 times        preparation, cooking and total minutes (4 bytes each)
//   6 description  a text
//
// Fields not given are left out; a field is never written twice.
namespace RcpExtrasCodec {

enum class Pictures {
    described,  // type and caption only: the bytes are stored apart
    withBytes,  // the bytes follow each picture
};

void Encode(const RcpRecipeExtras& extras, QByteArray& out, Pictures pictures);
void Encode(const RcpBookExtras& extras, QByteArray& out, Pictures pictures);

// Decodes size bytes at data into extras (cleared first). False when they are
// not such fields; extras then hold what was read before the fault. With
// Pictures::described the pictures come without bytes, to be placed by the
// caller. A servings amount that is no finite positive number, and a time
// outside 0..kMaxMinutes, read as not given.
bool Decode(const char* data, qsizetype size, RcpRecipeExtras& extras, Pictures pictures);
bool Decode(const char* data, qsizetype size, RcpBookExtras& extras, Pictures pictures);

inline constexpr qint32 kMaxMinutes = 1000000;

} // namespace RcpExtrasCodec
