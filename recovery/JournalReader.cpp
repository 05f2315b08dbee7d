/*
 * Checks the bytes of a journal record by record and, when given a list of books, makes the
 * changes in them again through CollectionEdit. Scan and Replay both end in Read, which walks the
 * frames, compares the CRC and hands the payload to an In. Decode fills a Change from it, and the
 * change waits in a group until a commit record arrives. Apply then finds the folders by their
 * rows, compares the targets and makes the changes in order. Reading stops at the first thing that
 * does not fit, and the Result tells how far the whole groups went.
 */
#include "recovery/JournalReader.h"

#include "model/CollectionEdit.h"
#include "model/RcpExtrasCodec.h"
#include "recovery/JournalFormat.h"

#include <QSet>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// Reads little-endian values; every read past the end fails, and a failed
// reader reads nothing more.
class In
{
public:
    // Borrows the bytes, which must outlive the reader. m_p moves from their start towards m_end
    // and never past it, as each read asks Need first.
    In(const char* data, qsizetype size) : m_p(data), m_end(data + size) {}
    bool Ok() const { return m_bOk; }
    bool AtEnd() const { return m_p == m_end; }
    qsizetype Left() const { return m_end - m_p; }

    quint8 Byte()
    {
        // A failed read gives 0, so a caller may read a run of fields and ask Ok() once at the
        // end.
        if (!Need(1))
            return 0;
        return quint8(*m_p++);
    }
    quint32 DWord()
    {
        if (!Need(4))
            return 0;
        const auto* u = reinterpret_cast<const uchar*>(m_p);
        m_p += 4;
        // Put together byte by byte, so neither alignment nor the machine's byte order matters:
        // the bytes 10 04 00 00 give 0x410.
        return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
    }
    qint64 QWord()
    {
        // Two statements, since within one expression the compiler could choose which half to read
        // first.
        const quint64 low = DWord();
        const quint64 high = DWord();
        return qint64(low | high << 32);
    }
    int Int() { return int(DWord()); }
    QString Text()
    {
        const quint32 units = DWord();
        // Widened before it is doubled: in 32 bits a damaged count of 0x80000001 would wrap to 2
        // bytes and pass, and the loop would run far past the end. The check also comes before the
        // text is allocated.
        if (!Need(qsizetype(units) * 2))
            return QString();
        QString text(qsizetype(units), Qt::Uninitialized);
        auto* u = reinterpret_cast<const uchar*>(m_p);
        for (quint32 i = 0; i < units; ++i)
            text[i] = QChar(char16_t(u[2 * i] | u[2 * i + 1] << 8));
        m_p += qsizetype(units) * 2;
        return text;
    }
    std::vector<int> Path()
    {
        const quint32 depth = DWord();
        std::vector<int> rows;
        // The depth must fit the bytes left before anything is reserved, so a damaged one cannot
        // ask for gigabytes.
        if (!Need(qsizetype(depth) * 4))
            return rows;
        rows.reserve(depth);
        for (quint32 i = 0; i < depth; ++i)
            rows.push_back(Int());
        return rows;
    }
    JournalFormat::Target Target()
    {
        JournalFormat::Target target;
        target.name = Text();
        target.hash = DWord();
        return target;
    }
    void ReadRecipe(Recipe& recipe)
    {
        recipe.m_strName = Text();
        recipe.m_strIngredients = Text();
        recipe.m_strMethod = Text();
        recipe.m_strNotes = Text();
        const quint32 rating = DWord();
        // The low 16 bits are the signed rating and the top bit only announces extras: 0x80000005
        // is a rating of 5 with extras, 0x0000FFFF a rating of -1 without.
        recipe.m_nRating = qint16(quint16(rating));
        if (rating & JournalFormat::kExtrasFollow)
            ReadExtras(recipe);
    }
    // Extras as their length and RcpExtrasCodec's fields, into a record.
    template <class Record>
    void ReadExtras(Record& record)
    {
        const quint32 length = DWord();
        if (!Need(length))
            return;
        // The type comes from the record's own pointer, so one body serves recipes and books.
        typename std::remove_reference_t<decltype(*record.m_pExtras)> extras;
        if (!RcpExtrasCodec::Decode(m_p, qsizetype(length), extras, RcpExtrasCodec::Pictures::withBytes))
            m_bOk = false;
        // Steps over the stated length whatever the codec made of it. After a failed decode the
        // reader has failed too, so the record is refused as a whole.
        m_p += length;
        record.SetExtras(std::move(extras));
    }
    // A branch in pre-order (see the encoder), without recursion.
    std::unique_ptr<RcpBookNode> Branch()
    {
        // Each entry of open is a book with the number of its chapters still to be read; the last
        // entry is the one being filled. For a top with chapters A and C, where A holds B, the
        // books come as top, A, B, C: top goes in with 2, A leaves it 1, B leaves A 0, both are
        // popped, and C goes into top. Deep nesting in a damaged journal thus grows a vector and
        // not the call stack.
        auto top = std::make_unique<RcpBookNode>();
        struct Open { RcpBook* book; quint32 chapters; };
        std::vector<Open> open;
        open.push_back({top.get(), ReadBook(*top)});
        while (m_bOk && !open.empty()) {
            Open& last = open.back();
            if (last.chapters == 0) {
                open.pop_back();
                continue;
            }
            // Counted down before the push_back below, which may move the vector's storage and
            // leave last dangling.
            --last.chapters;
            auto* chapter = new RcpBookNode;
            last.book->m_chapters.MoveIn(chapter, nullptr, false);
            open.push_back({chapter, ReadBook(*chapter)});
        }
        return top;
    }

private:
    bool Need(qsizetype bytes)
    {
        // A failure sticks: once m_bOk is false even a request for 0 bytes is refused, so a length
        // that could not be read is not taken for an empty text.
        if (!m_bOk || bytes < 0 || bytes > Left())
            m_bOk = false;
        return m_bOk;
    }
    // A book's name and recipes; returns its number of chapters, which follow.
    quint32 ReadBook(RcpBook& book)
    {
        book.m_strName = Text();
        // Bit 31 announces extras, the rest is the count: 0x80000002 is 2 chapters and extras. The
        // extras stand after both counts and before the first recipe, so these reads must keep
        // their order.
        const quint32 counted = DWord();
        const quint32 chapters = counted & ~JournalFormat::kExtrasFollow;
        const quint32 recipes = DWord();
        if (counted & JournalFormat::kExtrasFollow)
            ReadExtras(book);
        // The count needs no check in advance: a recipe takes at least 20 bytes (four text lengths
        // and the rating), so a damaged count soon runs out of bytes and m_bOk ends the loop.
        for (quint32 i = 0; i < recipes && m_bOk; ++i) {
            auto* recipe = new RecipeNode;
            book.m_recipes.MoveIn(recipe, nullptr, false);
            ReadRecipe(*recipe);
        }
        // A chapter takes at least 12 bytes: a larger count is damage.
        if (qint64(chapters) * 12 > Left())
            m_bOk = false;
        // 0 after a failure, so that Branch does not wait for chapters that cannot be read.
        return m_bOk ? chapters : 0;
    }

    const char* m_p;
    const char* m_end;
    bool m_bOk = true;
};

// One change as read, made only once its group is whole.
struct Change {
    quint8 kind = 0;
    // Whether the journal names what the change acts on: the folder of path
    // (at), the row it deletes, moves, renames or changes (item) and the
    // folder a move goes to (at2).
    bool targeted = false;
    JournalFormat::Target at;
    JournalFormat::Target item;
    JournalFormat::Target at2;
    // Chapter rows from the root down to the folder; an empty path is the root itself.
    std::vector<int> path;
    int row = 0;
    std::vector<int> path2;
    int row2 = 0;
    QString name;
    // At most one of recipe and branch is set. For changeExtras, which of them is set tells
    // whether the row is a recipe or a book.
    std::unique_ptr<RecipeNode> recipe;
    std::unique_ptr<RcpBookNode> branch;
    // The order wanted for one folder. The numbers are places in its lists of chapters and of
    // recipes as they stood before, each list counted from 0.
    struct Order { std::vector<int> path; std::vector<int> chapters; std::vector<int> recipes; };
    std::vector<Order> orders;
};

// Reads the fields after the kind byte, in the fixed order of that kind. False means damage: an
// unknown kind, a field that runs past the end, or bytes left over, since a record must be used up
// exactly.
bool Decode(In& in, quint8 kind, bool targeted, Change& change)
{
    change.kind = kind;
    change.targeted = targeted;
    // The target follows its path or row directly. Without targets in the journal it must not be
    // read, or the next field's bytes would be taken for a name.
    const auto place = [&](std::vector<int>& path, JournalFormat::Target& target) {
        path = in.Path();
        if (targeted)
            target = in.Target();
    };
    const auto row = [&] {
        change.row = in.Int();
        if (targeted)
            change.item = in.Target();
    };
    switch (kind) {
    case JournalFormat::insertBranch:
        place(change.path, change.at);
        // The row has no target here: it is the place where the new branch goes, so only the
        // folder can be compared.
        change.row = in.Int();
        change.branch = in.Branch();
        break;
    case JournalFormat::insertRecipe:
        place(change.path, change.at);
        change.row = in.Int();
        change.recipe = std::make_unique<RecipeNode>();
        in.ReadRecipe(*change.recipe);
        break;
    case JournalFormat::changeRecipe:
        place(change.path, change.at);
        row();
        change.recipe = std::make_unique<RecipeNode>();
        in.ReadRecipe(*change.recipe);
        break;
    case JournalFormat::removeRow:
        place(change.path, change.at);
        row();
        break;
    case JournalFormat::moveRow:
        place(change.path, change.at);
        row();
        place(change.path2, change.at2);
        change.row2 = in.Int();
        break;
    case JournalFormat::sortFolder:
        place(change.path, change.at);
        break;
    case JournalFormat::reorderFolder: {
        place(change.path, change.at);
        const quint32 count = in.DWord();
        for (quint32 i = 0; i < count && in.Ok(); ++i) {
            Change::Order order;
            order.path = in.Path();
            for (auto* rows : {&order.chapters, &order.recipes}) {
                const quint32 n = in.DWord();
                // n numbers of 4 bytes must still be there. Checked before the reserve, so a
                // damaged n fails here instead of asking for gigabytes.
                if (qint64(n) * 4 > in.Left())
                    return false;
                rows->reserve(n);
                for (quint32 k = 0; k < n; ++k)
                    rows->push_back(in.Int());
            }
            change.orders.push_back(std::move(order));
        }
        break;
    }
    case JournalFormat::renameRow:
        place(change.path, change.at);
        row();
        change.name = in.Text();
        break;
    case JournalFormat::changeExtras:
        place(change.path, change.at);
        row();
        // The extras travel in a record of the kind they are for.
        if (in.Byte() == 0) {
            // 0 means a recipe, another value a book. The record is just a carrier: Apply takes
            // its extras and nothing else.
            change.recipe = std::make_unique<RecipeNode>();
            in.ReadExtras(*change.recipe);
        } else {
            change.branch = std::make_unique<RcpBookNode>();
            in.ReadExtras(*change.branch);
        }
        break;
    default:
        return false;
    }
    return in.Ok() && in.AtEnd();
}

// Goes down by chapter rows: {1, 0} is ChapterAt(1) of the root, then ChapterAt(0) of that. Null
// when a row on the way is not a chapter. Apply looks the folder up anew for each change, as
// earlier changes shift the rows.
CollectionFolder* Find(CollectionEdit& edit, const std::vector<int>& path)
{
    CollectionFolder* folder = &edit.Root();
    for (int row : path) {
        folder = folder->ChapterAt(row);
        if (!folder)
            return nullptr;
    }
    return folder;
}

// Every row exactly once.
bool IsPermutation(const std::vector<int>& rows, size_t count)
{
    // With the right size, every row in range and none repeated, none can be missing: for a count
    // of 3, {2, 0, 1} passes and {0, 0, 1} fails at the second 0.
    if (rows.size() != count)
        return false;
    std::vector<bool> seen(count, false);
    for (int row : rows) {
        if (row < 0 || size_t(row) >= count || seen[size_t(row)])
            return false;
        seen[size_t(row)] = true;
    }
    return true;
}

bool Same(const JournalFormat::Target& now, const JournalFormat::Target& then)
{
    // The hash covers the name already. Comparing the name as well turns down records of different
    // names whose 32-bit hashes happen to agree.
    return now.hash == then.hash && now.name == then.name;
}

// How a refusal names a target.
QString Named(const JournalFormat::Target& target, bool folder)
{
    // FolderTarget gives the root an empty name, which in quotes would tell the user nothing.
    if (folder && target.name.isEmpty())
        return QStringLiteral("the list of books");
    return QStringLiteral("\"%1\"").arg(target.name);
}

// True when what the change acts on is there as it was when it was made;
// else refused names what differs.
bool TargetsHold(const Change& change, const CollectionFolder& folder, const CollectionFolder* to, QString* refused)
{
    // Changes of a version 1 journal are made on the strength of their rows alone.
    if (!change.targeted)
        return true;
    // A folder's hash counts its chapters and recipes, so a single recipe too many refuses the
    // change even when the row itself is right.
    if (!Same(JournalFormat::FolderTarget(folder), change.at)) {
        *refused = Named(change.at, true);
        return false;
    }
    const bool actsOnRow = change.kind == JournalFormat::removeRow || change.kind == JournalFormat::moveRow
        || change.kind == JournalFormat::renameRow || change.kind == JournalFormat::changeRecipe;
    if (actsOnRow && !Same(JournalFormat::RowTarget(folder, change.row), change.item)) {
        *refused = Named(change.item, false);
        return false;
    }
    // Only a move has a second folder; to is null for the other kinds.
    if (to && !Same(JournalFormat::FolderTarget(*to), change.at2)) {
        *refused = Named(change.at2, true);
        return false;
    }
    return true;
}

// Makes one change. False with refused still empty means that a folder was not found or the edit
// did not go through; with refused set, a target differs, and Read words its message accordingly.
// An insert moves its recipe or branch out of the change, so a change can be applied only once.
bool Apply(CollectionEdit& edit, Change& change, QString* refused)
{
    CollectionFolder* folder = Find(edit, change.path);
    if (!folder)
        return false;
    CollectionFolder* to = nullptr;
    if (change.kind == JournalFormat::moveRow) {
        // Found before the move is made: path2 counts rows with the moved row still in its old
        // place.
        to = Find(edit, change.path2);
        if (!to)
            return false;
    }
    if (!TargetsHold(change, *folder, to, refused))
        return false;
    switch (change.kind) {
    case JournalFormat::insertBranch:
        return edit.InsertBranch(*folder, change.row, std::move(change.branch)) != nullptr;
    case JournalFormat::insertRecipe:
        return edit.InsertRecipe(*folder, change.row, std::move(change.recipe)) != nullptr;
    case JournalFormat::changeRecipe:
        return edit.ChangeRecipe(*folder, change.row, *change.recipe);
    case JournalFormat::removeRow:
        return edit.Delete(*folder, change.row);
    case JournalFormat::moveRow:
        return edit.MoveRow(*folder, change.row, *to, change.row2);
    case JournalFormat::sortFolder:
        return edit.Sort(*folder);
    case JournalFormat::renameRow:
        return edit.Rename(*folder, change.row, change.name);
    case JournalFormat::changeExtras:
        if (change.recipe)
            return edit.ChangeRecipeExtras(*folder, change.row, change.recipe->GetExtras());
        return edit.ChangeBookExtras(*folder, change.row, change.branch->GetExtras());
    case JournalFormat::reorderFolder: {
        // The rows count the order before the change, so they are turned into pointers for all
        // folders first and RestoreOrder comes last. For recipes A, B, C the rows 2, 0, 1 become
        // C, A, B.
        CollectionEdit::ContentsOrder order;
        for (const Change::Order& o : change.orders) {
            const CollectionFolder* f = Find(edit, o.path);
            // The root has no book to put in an entry, and a list with a row missing or doubled
            // would lose or repeat a record.
            if (!f || f->IsRoot() || !IsPermutation(o.chapters, f->m_chapters.size())
                || !IsPermutation(o.recipes, f->m_recipes.size()))
                return false;
            CollectionEdit::FolderOrder entry{f->m_pBook, {}, {}};
            for (int row : o.chapters)
                entry.chapters.push_back(f->m_chapters[size_t(row)]->m_pBook);
            for (int row : o.recipes)
                entry.recipes.push_back(f->m_recipes[size_t(row)]);
            order.push_back(std::move(entry));
        }
        // The same folder twice would put its records in twice.
        QSet<const RcpBook*> books;
        for (const auto& entry : order)
            books.insert(entry.book);
        return books.size() == qsizetype(order.size()) && edit.RestoreOrder(*folder, order);
    }
    default:
        return false;
    }
}

} // namespace

JournalReader::Result JournalReader::Scan(const QByteArray& bytes)
{
    // Without books no change is made, but each is still decoded: a scan finds damaged records,
    // not changes that would be refused.
    return Read(bytes, nullptr);
}

JournalReader::Result JournalReader::Replay(const QByteArray& bytes, RcpBookList& books, const BaseLoader& base)
{
    // The saved version goes in before the journal is looked at, so books holds it even when no
    // group can be made.
    base(books);
    Result result = Read(bytes, &books);
    if (!result.madeInPart)
        return result;
    // Part of a group was made before one of its changes failed: no state
    // the user saw. Made again up to the group before it, which all succeed.
    books.DeleteAll();
    base(books);
    // wholeLength is the end of the last group made whole. With groups ending at 300, 500 and 800
    // and the third failing at its second change, the first 500 bytes are made again. This pass's
    // result is dropped, as the first already has the counts and the damage.
    Read(bytes.left(result.wholeLength), &books);
    result.madeInPart = false;
    return result;
}

JournalReader::Result JournalReader::Read(const QByteArray& bytes, RcpBookList* books)
{
    Result result;
    if (bytes.size() < JournalFormat::kMagicSize
        || std::memcmp(bytes.constData(), JournalFormat::kMagic, JournalFormat::kMagicSize) != 0) {
        result.damage = QStringLiteral("The recovery data is not a journal; nothing could be recovered.");
        return result;
    }
    std::unique_ptr<CollectionEdit> edit;
    if (books)
        edit = std::make_unique<CollectionEdit>(*books);
    std::vector<Change> group;
    quint32 version = 0;
    qsizetype at = JournalFormat::kMagicSize;
    // Tells a journal that merely stops from one with wrong bytes. The message differs; the groups
    // kept are the same.
    bool cutOff = false;
    while (at < bytes.size()) {
        if (bytes.size() - at < JournalFormat::kFrameSize) {
            cutOff = true;
            break;
        }
        In frame(bytes.constData() + at, JournalFormat::kFrameSize);
        const quint32 length = frame.DWord();
        const quint32 crc = frame.DWord();
        if (length == 0 || length > JournalFormat::kMaxRecord
            || qint64(length) > bytes.size() - at - JournalFormat::kFrameSize) {
            // A believable length that reaches past the end is a record cut short, while 0 or more
            // than kMaxRecord is damage. With 100 bytes left after the frame, a length of 5000 is
            // cut off.
            cutOff = length != 0 && length <= JournalFormat::kMaxRecord;
            if (!cutOff)
                result.damage = QStringLiteral("The recovery data is damaged at byte %1.").arg(at);
            break;
        }
        const char* payload = bytes.constData() + at + JournalFormat::kFrameSize;
        if (JournalFormat::Crc32(payload, length) != crc) {
            result.damage = QStringLiteral("The recovery data is damaged at byte %1.").arg(at);
            break;
        }
        In in(payload, length);
        const quint8 kind = in.Byte();
        const qsizetype next = at + JournalFormat::kFrameSize + length;
        if (!result.headerRead) {
            // Read before the kind is looked at: another kind of record just fails the test below.
            // A version above kVersion is refused, since its records may be laid out differently.
            JournalEncoder::Header& h = result.header;
            version = in.DWord();
            h.path = in.Text();
            h.title = in.Text();
            h.baseName = in.Text();
            h.baseSize = in.QWord();
            h.baseModified = in.QWord();
            h.created = in.QWord();
            if (kind != JournalFormat::header || version < 1 || version > JournalFormat::kVersion || !in.Ok()
                || !in.AtEnd()) {
                result.damage = QStringLiteral("The recovery data has no readable header; nothing could be recovered.");
                return result;
            }
            result.headerRead = true;
            // The header's end counts as whole, so a journal without changes gives 0 groups and no
            // damage.
            result.wholeLength = next;
            at = next;
            continue;
        }
        if (kind == JournalFormat::commit) {
            const qint64 time = in.QWord();
            const bool modified = in.Byte() != 0;
            if (!in.Ok() || !in.AtEnd()) {
                result.damage = QStringLiteral("The recovery data is damaged at byte %1.").arg(at);
                break;
            }
            if (edit) {
                bool made = true;
                QString refused;
                // Made in order, each on the collection as the one before left it: the paths and
                // targets of a later change count on the earlier ones.
                for (size_t i = 0; i < group.size() && made; ++i) {
                    made = Apply(*edit, group[i], &refused);
                    // A failure at i = 0 comes before any change of the group was made, so Replay
                    // need not start over; from i = 1 on it must.
                    result.madeInPart = !made && i > 0;
                }
                if (!made) {
                    // The name goes in last, so a %1 within a recipe's name stays as it is.
                    result.damage = refused.isEmpty()
                        ? QStringLiteral("A change saved at byte %1 could not be made again.").arg(at)
                        : QStringLiteral("A change saved at byte %1 was not made: %2 is not as it was when "
                                         "the change was made.")
                              .arg(at)
                              .arg(refused);
                    break;
                }
            }
            group.clear();
            ++result.groups;
            // Moved on only here and at the header, once the whole group went through, so it never
            // points into a group.
            result.wholeLength = next;
            result.lastChange = time;
            result.modified = modified;
            at = next;
            continue;
        }
        Change change;
        if (!Decode(in, kind, version >= JournalFormat::kFirstVersionWithTargets, change)) {
            result.damage = QStringLiteral("The recovery data is damaged at byte %1.").arg(at);
            break;
        }
        if (edit)
            group.push_back(std::move(change));
        at = next;
    }
    // Still without a message when the bytes end right after the magic or inside the header
    // record.
    if (!result.headerRead && result.damage.isEmpty()) {
        result.damage = QStringLiteral("The recovery data has no readable header; nothing could be recovered.");
        return result;
    }
    // Changes with no commit after them count as broken off too, even when the last record is
    // whole.
    if (result.damage.isEmpty() && (cutOff || result.wholeLength < bytes.size()))
        result.damage = QStringLiteral("The recovery data breaks off at byte %1.").arg(bytes.size());
    if (!result.damage.isEmpty() && result.headerRead)
        result.damage += QStringLiteral(" %1 whole changes were recovered; %2 bytes after them are lost.")
                             .arg(result.groups)
                             .arg(bytes.size() - result.wholeLength);
    return result;
}
