/*
 * Turns changes of a collection into framed little-endian records, gathered in memory as groups. A
 * change method calls Begin, appends a kind byte, the place and the new values to the buffer it
 * gets back, and calls End, which fills in length and CRC. Picture bytes stay out of the buffer:
 * they are noted with their positions, yet length and CRC count them as if they were there. Commit
 * closes the open group and moves it behind the committed ones, TakeCommitted hands those over,
 * and Flatten puts the pictures in. Folders and rows are named by position at the time of the
 * call, so records make sense only in the order of the changes.
 */
#include "recovery/JournalEncoder.h"

#include "model/Crc32.h"
#include "model/RcpExtrasCodec.h"
#include "recovery/JournalFormat.h"
#include "storage/MemoryBudget.h"

#include <QHash>

#include <algorithm>

#include <vector>

namespace {

// Low byte first on any host: 0x01020304 goes out as 04 03 02 01.
void PutDWord(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

void PutQWord(QByteArray& out, qint64 value)
{
    // The cast to unsigned makes the shift of a negative value well defined; -1, the header's
    // default for unknown sizes and times, becomes eight FF bytes.
    PutDWord(out, quint32(quint64(value)));
    PutDWord(out, quint32(quint64(value) >> 32));
}

void PutText(QByteArray& out, const QString& text)
{
    // The length counts UTF-16 units, not bytes: "Суп" is a 3 followed by 6 bytes. A null string
    // is written like an empty one, as length 0.
    PutDWord(out, quint32(text.size()));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
#else
    for (const QChar c : text) {
        const char unit[2] = {char(c.unicode()), char(c.unicode() >> 8)};
        out.append(unit, 2);
    }
#endif
}

using PictureOut = JournalEncoder::PictureOut;

// Writes the extras behind a length that is known only afterwards, so four zero bytes hold its
// place. When the record has to go without pictures, a copy of the extras is stripped and encoded;
// the caller's extras stay as they are.
template <class Extras>
void PutExtras(QByteArray& out, const Extras& extras, const PictureOut& pictures)
{
    const qsizetype at = out.size();
    const qint64 deferredBefore = pictures.deferred->bytes;
    PutDWord(out, 0);
    if (pictures.withPictures || extras.m_pictures.empty()) {
        RcpExtrasCodec::Encode(extras, out, RcpExtrasCodec::Pictures::withBytes, nullptr, pictures.deferred);
    } else {
        Extras without = extras;
        without.m_pictures.clear();
        RcpExtrasCodec::Encode(without, out, RcpExtrasCodec::Pictures::withBytes);
    }
    // Includes the picture bytes that are only noted so far. If the field starts at 100, the
    // buffer ends at 160 and 1000 bytes were deferred, the length is 160 - 100 - 4 + 1000 = 1056.
    const quint32 length = quint32(out.size() - at - 4 + (pictures.deferred->bytes - deferredBefore));
    for (int i = 0; i < 4; ++i)
        out[at + i] = char(length >> (8 * i));
}

void PutRecipe(QByteArray& out, const Recipe& recipe, const PictureOut& pictures)
{
    PutText(out, recipe.m_strName);
    PutText(out, recipe.m_strIngredients);
    PutText(out, recipe.m_strMethod);
    PutText(out, recipe.m_strNotes);
    const RcpRecipeExtras* extras = recipe.GetExtras();
    // Going through quint16 keeps a negative rating out of the upper half of the number: -1
    // becomes 0x0000FFFF, not 0xFFFFFFFF.
    PutDWord(out, quint32(quint16(recipe.m_nRating)) | (extras ? JournalFormat::kExtrasFollow : 0));
    if (extras)
        PutExtras(out, *extras, pictures);
}

// A folder's rows from the root down.
void PutPath(QByteArray& out, const CollectionFolder& folder)
{
    // The walk goes from the folder up, so the rows are written in reverse. A folder at row 2 of
    // the root's row 0 gives 2, 0, 2: the count, then the rows. The root itself is a count of 0.
    std::vector<int> rows;
    for (const CollectionFolder* f = &folder; !f->IsRoot(); f = f->m_pParent)
        rows.push_back(f->m_nRow);
    PutDWord(out, quint32(rows.size()));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        PutDWord(out, quint32(*it));
}

void PutTarget(QByteArray& out, const JournalFormat::Target& target)
{
    PutText(out, target.name);
    PutDWord(out, target.hash);
}

// Where a change happens: the folder's path and what the folder is.
void PutPlace(QByteArray& out, const CollectionFolder& folder)
{
    PutPath(out, folder);
    PutTarget(out, JournalFormat::FolderTarget(folder));
}

// A row a change acts on, and what it holds.
void PutRow(QByteArray& out, const CollectionFolder& parent, int row)
{
    // The row is described from the folder as it stands now, so a change has to be recorded while
    // the row still is where the record says.
    PutDWord(out, quint32(row));
    PutTarget(out, JournalFormat::RowTarget(parent, row));
}

// The bytes PutBranch writes, so that they go into one allocation: growing a
// buffer of megabytes step by step costs more than writing it.
qsizetype BranchSize(const RcpBook& branch)
{
    // Mirrors PutText: a 4-byte length and 2 bytes a unit. The 8 added for a book are its two
    // counts, the 4 for a recipe its rating. Extras are not counted; the result only serves to
    // reserve room.
    const auto text = [](const QString& s) { return 4 + 2 * s.size(); };
    qsizetype size = 0;
    std::vector<const RcpBook*> pending{&branch};
    while (!pending.empty()) {
        const RcpBook* book = pending.back();
        pending.pop_back();
        size += text(book->m_strName) + 8;
        for (const RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext)
            size += text(r->m_strName) + text(r->m_strIngredients) + text(r->m_strMethod) + text(r->m_strNotes) + 4;
        for (const RcpBookNode* c = book->m_chapters.m_pHead; c; c = c->m_pNext)
            pending.push_back(c);
    }
    return size;
}

template <class Extras>
qint64 PictureBytes(const Extras* extras)
{
    qint64 bytes = 0;
    if (extras)
        for (const RcpPicture& picture : extras->m_pictures)
            bytes += picture.Size();
    return bytes;
}

// The bytes of the pictures of a branch.
qint64 BranchPictureBytes(const RcpBook& branch)
{
    const auto sum = [](const std::vector<RcpPicture>& pictures) {
        qint64 bytes = 0;
        for (const RcpPicture& picture : pictures)
            bytes += picture.Size();
        return bytes;
    };
    qint64 bytes = 0;
    std::vector<const RcpBook*> pending{&branch};
    while (!pending.empty()) {
        const RcpBook* book = pending.back();
        pending.pop_back();
        if (book->GetExtras())
            bytes += sum(book->GetExtras()->m_pictures);
        for (const RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext)
            if (r->GetExtras())
                bytes += sum(r->GetExtras()->m_pictures);
        for (const RcpBookNode* c = book->m_chapters.m_pHead; c; c = c->m_pNext)
            pending.push_back(c);
    }
    return bytes;
}

// A branch in pre-order, without recursion however deep its chapters go:
// each book as its name, its numbers of chapters and recipes, its recipes;
// its chapters follow.
void PutBranch(QByteArray& out, const RcpBook& branch, const PictureOut& pictures)
{
    std::vector<const RcpBook*> pending{&branch};
    while (!pending.empty()) {
        const RcpBook* book = pending.back();
        pending.pop_back();
        PutText(out, book->m_strName);
        const RcpBookExtras* extras = book->GetExtras();
        PutDWord(out, quint32(book->m_chapters.m_nCount) | (extras ? JournalFormat::kExtrasFollow : 0));
        PutDWord(out, quint32(book->m_recipes.m_nCount));
        if (extras)
            PutExtras(out, *extras, pictures);
        for (const RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext)
            PutRecipe(out, *r, pictures);
        // Chapters A and B are pushed in that order and turned round from this index on, so that A
        // is popped next, and A's own chapters come before B. Entries below the index belong to
        // books further up and must keep their order.
        const size_t at = pending.size();
        for (const RcpBookNode* c = book->m_chapters.m_pHead; c; c = c->m_pNext)
            pending.push_back(c);
        // The first chapter comes out first.
        std::reverse(pending.begin() + qsizetype(at), pending.end());
    }
}

} // namespace

QByteArray JournalEncoder::EncodeHeader(const Header& header)
{
    QByteArray payload;
    payload.append(char(JournalFormat::header));
    PutDWord(payload, JournalFormat::kVersion);
    PutText(payload, header.path);
    PutText(payload, header.title);
    PutText(payload, header.baseName);
    PutQWord(payload, header.baseSize);
    PutQWord(payload, header.baseModified);
    PutQWord(payload, header.created);
    // The magic stands before the first record and outside its frame, so the record's length does
    // not cover it.
    QByteArray out(JournalFormat::kMagic, JournalFormat::kMagicSize);
    JournalFormat::AppendRecord(out, payload);
    return out;
}

void JournalEncoder::StartRecord()
{
    // The record is written in place; End fills in its frame.
    m_nRecordStart = m_open.size();
    // Pictures noted from this index on belong to the new record; End relies on it to leave out
    // those of earlier records in the group.
    m_nRecordPictures = m_openPictures.entries.size();
    m_open.append(JournalFormat::kFrameSize, '\0');
}

// Each call must be matched by End before the next one, since the start of only one record is
// remembered. The reference is to m_open itself, so what the caller appends lands directly in the
// group.
QByteArray& JournalEncoder::Begin()
{
    if (!m_bStarted) {
        m_bStarted = true;
        if (m_pSeed && m_pSeed->m_nCount > 0) {
            int index = 0;
            for (const RcpBookNode* b = m_pSeed->m_pHead; b; b = b->m_pNext) {
                // Uses StartRecord rather than Begin, which would call the group callback for the
                // seed. Each book is recorded as if the ones before it were already inserted: the
                // third has index 2 both in the hash and as its position.
                StartRecord();
                m_open.append(char(JournalFormat::insertBranch));
                // At the root, after the books before it.
                PutDWord(m_open, 0);
                PutTarget(m_open, {QString(), JournalFormat::FolderHash(RcpText(), index, 0)});
                PutDWord(m_open, quint32(index++));
                PutBranch(m_open, *b, Pictures(BranchPictureBytes(*b)));
                End(m_open);
            }
            // The seed becomes a closed group, marked as unmodified, before the first real change
            // opens its own. m_open is empty again, so the callback below still runs for that
            // change.
            Commit(false, 0);
        }
    }
    // The callback runs before the record is started, so HasOpenGroup is still false inside it.
    if (m_open.isEmpty() && m_groupStarted)
        m_groupStarted();
    StartRecord();
    return m_open;
}

void JournalEncoder::End(QByteArray& open)
{
    // The payload is the bytes from its start with the deferred pictures' in
    // between: its length and CRC count them as the file will hold them.
    const qsizetype payload = m_nRecordStart + JournalFormat::kFrameSize;
    qint64 length = open.size() - payload;
    quint32 crc = 0;
    qsizetype at = payload;
    // The pictures' bytes are not read here: Crc32Combine joins each picture's own CRC to the
    // running one. With 200 bytes in the buffer and a 5000-byte picture noted 120 bytes in, the
    // length is 5200, and the CRC runs over 120 bytes, the picture and the last 80. The entries
    // must therefore be in ascending order of position.
    for (size_t i = m_nRecordPictures; i < m_openPictures.entries.size(); ++i) {
        const auto& entry = m_openPictures.entries[i];
        crc = Crc32(open.constData() + at, entry.at - at, crc);
        crc = Crc32Combine(crc, entry.picture.Crc(), entry.picture.Size());
        length += entry.picture.Size();
        at = entry.at;
    }
    crc = Crc32(open.constData() + at, open.size() - at, crc);
    char* frame = open.data() + m_nRecordStart;
    // The frame holds the length in bytes 0 to 3 and the CRC in bytes 4 to 7, low byte first.
    for (int i = 0; i < 4; ++i) {
        frame[i] = char(quint32(length) >> (8 * i));
        frame[4 + i] = char(crc >> (8 * i));
    }
}

JournalEncoder::PictureOut JournalEncoder::Pictures(qint64 bytes)
{
    // A record must stay one the journal's reader takes, and the recovery
    // reads the whole journal into memory: pictures that would take it past
    // either are left out of the record (the recipes come back without them).
    bool fits = bytes <= qint64(JournalFormat::kMaxRecord) / 2;
    if (fits && bytes >= kPictureBytesToCheck) {
        const qint64 available = MemoryBudget::Available();
        // A negative amount means the free memory is not known, and the pictures stay in.
        // Otherwise the journal's total counts: with 1024 MB available, 400 MB noted before and
        // 150 MB now, 550 exceeds 512 and the pictures are left out. Smaller records skip the
        // question but still add to the total.
        fits = available < 0 || m_nPictureBytes + bytes <= available / 2;
    }
    if (!fits) {
        qWarning("A change with %lld bytes of pictures is kept for recovery without them", qlonglong(bytes));
        return {&m_openPictures, false};
    }
    m_nPictureBytes += bytes;
    return {&m_openPictures, true};
}

// Without an open group nothing is written, not even a commit record, so calling it again does no
// harm.
void JournalEncoder::Commit(bool modified, qint64 time)
{
    if (m_open.isEmpty())
        return;
    QByteArray payload;
    payload.append(char(JournalFormat::commit));
    PutQWord(payload, time);
    payload.append(char(modified ? 1 : 0));
    JournalFormat::AppendRecord(m_open, payload);
    // Positions in the open group count from its own start and must move by what is already
    // committed: with 300 bytes waiting, a picture at 120 is then at 420. The shift has to be
    // taken before the bytes are joined below.
    const qsizetype shift = m_committed.bytes.size();
    for (auto& entry : m_openPictures.entries) {
        entry.at += shift;
        m_committed.pictures.entries.push_back(std::move(entry));
    }
    m_committed.pictures.bytes += m_openPictures.bytes;
    m_openPictures = {};
    if (m_committed.bytes.isEmpty())
        m_committed.bytes.swap(m_open);
    else
        m_committed.bytes.append(m_open);
    m_open.clear();
}

// Hands over the closed groups and leaves none behind; an open group stays. m_nPictureBytes is not
// reduced, as the journal still holds those pictures.
JournalEncoder::Committed JournalEncoder::TakeCommitted()
{
    Committed out;
    std::swap(out, m_committed);
    return out;
}

// The seed and the callbacks stay set. With m_bStarted false, the next change writes the seed
// again, and the picture total starts from zero for the new journal.
void JournalEncoder::Restart()
{
    m_open.clear();
    m_openPictures = {};
    m_committed = {};
    m_nPictureBytes = 0;
    m_bStarted = false;
}

QByteArray JournalEncoder::Committed::Flatten() const
{
    QByteArray out;
    out.reserve(bytes.size() + qsizetype(pictures.bytes));
    qsizetype at = 0;
    // Each position is where in bytes a picture goes in: 10 bytes with a 4-byte picture at 6 give
    // 6 bytes, the picture and the last 4.
    for (const auto& entry : pictures.entries) {
        out.append(bytes.constData() + at, entry.at - at);
        const QByteArray picture = entry.picture.Bytes();
        // Filling up with zeros to the noted size keeps the lengths in the frames true, so the
        // records after this one are still found at their places.
        out.append(picture.size() == entry.picture.Size() ? picture : QByteArray(qsizetype(entry.picture.Size()), '\0'));
        at = entry.at;
    }
    out.append(bytes.constData() + at, bytes.size() - at);
    return out;
}

void JournalEncoder::BranchInserted(const CollectionFolder& parent, int index, const RcpBook& branch)
{
    QByteArray& p = Begin();
    p.append(char(JournalFormat::insertBranch));
    PutPlace(p, parent);
    PutDWord(p, quint32(index));
    // With room for the group's commit record, which is small.
    p.reserve(p.size() + BranchSize(branch) + 64);
    PutBranch(p, branch, Pictures(BranchPictureBytes(branch)));
    End(p);
}

void JournalEncoder::RecipeInserted(const CollectionFolder& parent, int index, const Recipe& recipe)
{
    QByteArray& p = Begin();
    p.append(char(JournalFormat::insertRecipe));
    PutPlace(p, parent);
    PutDWord(p, quint32(index));
    PutRecipe(p, recipe, Pictures(PictureBytes(recipe.GetExtras())));
    End(p);
}

void JournalEncoder::RowRemoved(const CollectionFolder& parent, int row)
{
    QByteArray& p = Begin();
    p.append(char(JournalFormat::removeRow));
    PutPlace(p, parent);
    PutRow(p, parent, row);
    End(p);
}

// Both folders are described as they are at the call, not one before and one after the row is
// taken out.
void JournalEncoder::RowMoved(const CollectionFolder& from, int row, const CollectionFolder& to, int destination)
{
    QByteArray& p = Begin();
    p.append(char(JournalFormat::moveRow));
    PutPlace(p, from);
    PutRow(p, from, row);
    PutPlace(p, to);
    PutDWord(p, quint32(destination));
    End(p);
}

// Only the folder is recorded, not the resulting order, so a replay has to do the sort itself.
void JournalEncoder::FolderSorted(const CollectionFolder& folder)
{
    QByteArray& p = Begin();
    p.append(char(JournalFormat::sortFolder));
    PutPlace(p, folder);
    End(p);
}

void JournalEncoder::FolderReordered(const CollectionFolder& folder, const CollectionEdit::ContentsOrder& order)
{
    // Each folder below is named by its path, and its new order by the rows
    // its records hold now.
    QHash<const RcpBook*, const CollectionFolder*> folders;
    std::vector<const CollectionFolder*> pending{&folder};
    while (!pending.empty()) {
        const CollectionFolder* f = pending.back();
        pending.pop_back();
        folders.insert(f->m_pBook, f);
        for (const auto& chapter : f->m_chapters)
            pending.push_back(chapter.get());
    }
    QByteArray& p = Begin();
    p.append(char(JournalFormat::reorderFolder));
    PutPlace(p, folder);
    PutDWord(p, quint32(order.size()));
    for (const CollectionEdit::FolderOrder& entry : order) {
        const CollectionFolder* f = folders.value(entry.book, nullptr);
        if (!f) {
            // Refused by the edits anyway; an empty path there makes the
            // replay refuse it too.
            PutDWord(p, 0);
            PutDWord(p, 0);
            PutDWord(p, 0);
            continue;
        }
        PutPath(p, *f);
        // One table serves both lists, as chapters and recipes are different objects, but each
        // list numbers its rows from 0. Chapters now at 0, 1, 2 and ordered third, first, second
        // are written as 3, 2, 0, 1: the count, then the old rows. A record that is not in the
        // folder gives -1, written as 0xFFFFFFFF.
        QHash<const void*, int> rows;
        rows.reserve(f->RowCount());
        for (int i = 0; i < f->ChapterCount(); ++i)
            rows.insert(f->m_chapters[size_t(i)]->m_pBook, i);
        for (size_t i = 0; i < f->m_recipes.size(); ++i)
            rows.insert(f->m_recipes[i], int(i));
        PutDWord(p, quint32(entry.chapters.size()));
        for (const RcpBookNode* c : entry.chapters)
            PutDWord(p, quint32(rows.value(c, -1)));
        PutDWord(p, quint32(entry.recipes.size()));
        for (const RecipeNode* r : entry.recipes)
            PutDWord(p, quint32(rows.value(r, -1)));
    }
    End(p);
}

void JournalEncoder::RowRenamed(const CollectionFolder& parent, int row, const QString& name)
{
    QByteArray& p = Begin();
    p.append(char(JournalFormat::renameRow));
    PutPlace(p, parent);
    PutRow(p, parent, row);
    // The new name comes after the row's description, which is taken from the folder and not from
    // this argument.
    PutText(p, name);
    End(p);
}

// The whole recipe is written again, its four texts, rating and extras, even when only one of them
// differs.
void JournalEncoder::RecipeChanged(const CollectionFolder& parent, int row, const Recipe& values)
{
    QByteArray& p = Begin();
    p.append(char(JournalFormat::changeRecipe));
    PutPlace(p, parent);
    PutRow(p, parent, row);
    PutRecipe(p, values, Pictures(PictureBytes(values.GetExtras())));
    End(p);
}

void JournalEncoder::RecipeExtrasChanged(const CollectionFolder& parent, int row, const RcpRecipeExtras& extras)
{
    QByteArray& p = Begin();
    p.append(char(JournalFormat::changeExtras));
    PutPlace(p, parent);
    PutRow(p, parent, row);
    // Recipes and books share the changeExtras kind; this byte tells them apart, 0 for a recipe
    // and 1 for a book, and must come before the extras so that a reader knows which sort follows.
    p.append(char(0));
    PutExtras(p, extras, Pictures(PictureBytes(&extras)));
    End(p);
}

void JournalEncoder::BookExtrasChanged(const CollectionFolder& parent, int row, const RcpBookExtras& extras)
{
    QByteArray& p = Begin();
    p.append(char(JournalFormat::changeExtras));
    PutPlace(p, parent);
    PutRow(p, parent, row);
    p.append(char(1));
    PutExtras(p, extras, Pictures(PictureBytes(&extras)));
    End(p);
}

void JournalEncoder::RecordsReset()
{
    // Emptied first, so that the callback finds an encoder with no open or committed group.
    Restart();
    if (m_reset)
        m_reset();
}
