#pragma once

#include <QByteArray>
#include <QtGlobal>

// The recovery journal as it lies on disk. It starts with kMagic, then
// records follow, each as its payload's length (4 bytes), the CRC-32 of the
// payload (4 bytes) and the payload, whose first byte is its kind. All
// numbers are little-endian; a text is its number of UTF-16 units (4 bytes)
// and those units. The first record is the header; then come the changes,
// each group of those the user saw at once ended by a commit record. Only
// whole, committed groups are ever made again.
namespace JournalFormat {

inline constexpr char kMagic[8] = {'T', 'V', 'L', 'J', 'R', 'N', 'L', '1'};
inline constexpr int kMagicSize = 8;
inline constexpr int kFrameSize = 8;
// A record never holds more than this (a pasted branch of a whole
// collection fits many times over); a bigger length is damage.
inline constexpr quint32 kMaxRecord = 1u << 30;

enum Kind : quint8 {
    header = 1,
    insertBranch = 2,
    insertRecipe = 3,
    removeRow = 4,
    moveRow = 5,
    sortFolder = 6,
    reorderFolder = 7,
    renameRow = 8,
    changeRecipe = 9,
    commit = 10,
    changeExtras = 11,
};

// A recipe's rating, and a book's number of chapters, carry this bit when
// the record's extras follow (their length, 4 bytes, and RcpExtrasCodec's
// fields with the pictures' bytes).
inline constexpr quint32 kExtrasFollow = 0x80000000u;

quint32 Crc32(const char* data, qsizetype size);

// Appends a record (frame and payload) to out.
void AppendRecord(QByteArray& out, const QByteArray& payload);

} // namespace JournalFormat
