#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class Recipe;
class RcpText;
struct CollectionFolder;

// The recovery journal as it lies on disk. It starts with kMagic, then
// records follow, each as its payload's length (4 bytes), the CRC-32 of the
// payload (4 bytes) and the payload, whose first byte is its kind. All
// numbers are little-endian; a text is its number of UTF-16 units (4 bytes)
// and those units. The first record is the header; then come the changes,
// each group of those the user saw at once ended by a commit record. Only
// whole, committed groups are ever made again.
//
// From version 2 on, each change also names what it acts on as it stood
// just before: the folder of its place (and of its destination, for a move)
// and the row it deletes, moves, renames or changes, each as a target (its
// name as a text, then its hash, 4 bytes) right after the path or the row
// it belongs to. A replay refuses a change whose
// targets are not there as they were, so it never changes another recipe.
// Version 1 journals have no targets; their changes are made unchecked.
namespace JournalFormat {

inline constexpr char kMagic[8] = {'T', 'V', 'L', 'J', 'R', 'N', 'L', '1'};
inline constexpr int kMagicSize = 8;
inline constexpr int kFrameSize = 8;
// A record never holds more than this (a pasted branch of a whole
// collection fits many times over); a bigger length is damage.
inline constexpr quint32 kMaxRecord = 1u << 30;
inline constexpr quint32 kVersion = 2;
inline constexpr quint32 kFirstVersionWithTargets = 2;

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

// What a target holds: a name and a hash of the record. The hash is the
// CRC-32 of the record's texts (their lengths and UTF-16 units), whatever
// form they are kept in, with its rating for a recipe and its numbers of
// chapters and recipes for a book, a chapter or the collection's root.
struct Target {
    QString name;
    quint32 hash = 0;
};
quint32 RecipeHash(const Recipe& recipe);
quint32 FolderHash(const RcpText& name, int chapters, int recipes);
Target FolderTarget(const CollectionFolder& folder);
// The target of a chapter or recipe row of parent (empty for a row not there).
Target RowTarget(const CollectionFolder& parent, int row);

} // namespace JournalFormat
