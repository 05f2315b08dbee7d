/*
 * Records edits to a collection in a recovery journal, replays the journal over freshly built
 * records and compares text dumps of both sides. Changes go through CollectionEdit, either from
 * history steps or by direct calls, and its recorder, a JournalEncoder, collects them until Commit
 * closes a group. TakeCommitted().Flatten() yields the group's bytes, which follow the encoded
 * header, and JournalReader::Replay makes the groups again on whatever base its callback builds.
 * SetRecorder has to precede the first edit that is to be journalled. Some tests cut or damage the
 * bytes, or change the base, and check how far the replay gets.
 */
#include "RecoveryFixtures.h"

#include "history/ChangeExtrasStep.h"
#include "history/ChangeRecipeStep.h"
#include "history/DeleteStep.h"
#include "history/InsertStep.h"
#include "history/MoveStep.h"
#include "history/RenameStep.h"
#include "history/SortStep.h"
#include "model/CollectionEdit.h"
#include "recovery/JournalEncoder.h"
#include "recovery/JournalFormat.h"
#include "recovery/JournalReader.h"
#include "recovery/RecoverySession.h"
#include "model/Crc32.h"

#include <QFile>
#include <QTemporaryDir>

#include <QRandomGenerator>
#include <QTest>
#include <QUndoStack>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Edits a collection through history steps as the panes do, closing a
// journal group after each; keeps the state after each group.
class Session
{
public:
    // Base records are put straight into the lists before the recorder is attached, so the journal
    // starts with a header alone. Because m_edit was bound to m_live while that was still empty,
    // Reset() comes after the list is filled.
    explicit Session(quint32 seed) : m_random(seed), m_edit(m_live)
    {
        // Two equal copies are built: m_base stays as it is for Base(), m_live takes the edits.
        // Replayed() builds a third, so BuildBase has to give the same records on each call.
        BuildBase(m_base);
        BuildBase(m_live);
        m_edit.Reset();
        m_edit.SetRecorder(&m_encoder);
        JournalEncoder::Header header;
        header.path = QStringLiteral("/home/u/Рецепты.tvl");
        header.title = QStringLiteral("Рецепты.tvl");
        m_journal = JournalEncoder::EncodeHeader(header);
        // Entry 0 is the state before any group, so States()[n] is the state after n groups. The
        // tests index it with result.groups.
        m_states.push_back(Dump(m_live));
    }

    void Run(const QString& script)
    {
        for (const QChar op : script) {
            // An operation that did nothing gets neither a group nor a state; otherwise the two
            // counts would drift apart.
            if (!Apply(op.toLatin1()))
                continue;
            // The number rises with each group: m_states holds one entry before the first commit,
            // which therefore gets 1001, the next 1002.
            m_encoder.Commit(true, 1000 + qint64(m_states.size()));
            m_journal += m_encoder.TakeCommitted().Flatten();
            m_states.push_back(Dump(m_live));
        }
    }

    const QByteArray& Journal() const { return m_journal; }
    const std::vector<QString>& States() const { return m_states; }
    QString Base() const { return Dump(m_base); }
    // Each call replays onto its own new list, so calls with differently cut or damaged journals
    // don't affect each other or m_live. The result is copied out if the caller wants it.
    QString Replayed(const QByteArray& journal, JournalReader::Result* result = nullptr) const
    {
        RcpBookList books;
        const JournalReader::Result r = JournalReader::Replay(journal, books, BuildBase);
        if (result)
            *result = r;
        return Dump(books);
    }

private:
    // Walks the tree with an explicit stack, so the last child pushed is visited first. The root
    // is passed through but left out of the answer, since it is no book to rename, delete or paste
    // into. The order depends on the tree alone, which keeps a seed's picks repeatable.
    std::vector<CollectionFolder*> Folders()
    {
        std::vector<CollectionFolder*> all;
        std::vector<CollectionFolder*> pending{&m_edit.Root()};
        while (!pending.empty()) {
            CollectionFolder* f = pending.back();
            pending.pop_back();
            if (!f->IsRoot())
                all.push_back(f);
            for (auto& c : f->m_chapters)
                pending.push_back(c.get());
        }
        return all;
    }
    // The vector must not be empty, as there would be no element to return. For n elements the
    // index runs from 0 to n - 1.
    template <class T> T Pick(const std::vector<T>& v) { return v[m_random.bounded(int(v.size()))]; }
    std::vector<RecipeNode*> Recipes()
    {
        std::vector<RecipeNode*> all;
        for (CollectionFolder* f : Folders())
            all.insert(all.end(), f->m_recipes.begin(), f->m_recipes.end());
        return all;
    }
    // Carries out the step and then hands it to the undo stack, which owns it from there. A step
    // that Do() refuses is destroyed here and can't be undone later. QUndoStack::push calls redo()
    // at once, on a step that Do() has already carried out, and drops the steps that were undone
    // before it, so a following 'R' finds nothing to redo.
    bool Push(std::unique_ptr<HistoryStep> step)
    {
        if (!step->Do())
            return false;
        m_history.push(step.release());
        return true;
    }

    // Turns one script letter into one history step on randomly picked targets and tells whether
    // anything was done. The result decides in Run() whether a group is committed. An unknown
    // letter, a step that is refused, or a letter that lacks its target recipe or its undo gives
    // false.
    bool Apply(char op)
    {
        // Both lists are gathered anew for each letter, because the step before may have moved or
        // removed the nodes they point to.
        const std::vector<CollectionFolder*> folders = Folders();
        const std::vector<RecipeNode*> recipes = Recipes();
        // Drawn for each letter, even for those that use no name. Moving this draw into the cases
        // would shift the random sequence and change what the later letters of a seeded script do.
        const QString name = QStringLiteral("Новое %1").arg(m_random.bounded(1000));
        switch (op) {
        case 'b': {
            // A TakenRow carries either a branch or a recipe, and is moved into the step, which
            // holds the node from then on.
            TakenRow row;
            row.branch = std::make_unique<RcpBookNode>();
            row.branch->m_strName = name;
            return Push(std::make_unique<InsertStep>(m_edit, InsertStep::addBook, nullptr, -1, std::move(row)));
        }
        case 'c': {
            TakenRow row;
            row.branch = std::make_unique<RcpBookNode>();
            row.branch->m_strName = name;
            return Push(std::make_unique<InsertStep>(m_edit, InsertStep::addChapter, Pick(folders)->m_pBook, -1,
                                                     std::move(row)));
        }
        case 'r': {
            TakenRow row;
            row.recipe = std::make_unique<RecipeNode>();
            row.recipe->m_strName = name;
            // The last character lies outside the 16-bit range and takes a surrogate pair in
            // QString, so the journal's text coding is tried on such a pair too.
            row.recipe->m_strMethod = QStringLiteral("\u0416\u0430\u0440\u0438\u0442\u044c \U0001F373");
            CollectionFolder* f = Pick(folders);
            // The position counts recipes alone and may be one past the last: with 3 recipes,
            // bounded(4) gives 0 to 3.
            return Push(std::make_unique<InsertStep>(m_edit, InsertStep::addRecipe, f->m_pBook,
                                                     int(m_random.bounded(int(f->m_recipes.size()) + 1)),
                                                     std::move(row)));
        }
        case 'p': {
            // A pasted branch with chapters and recipes below it.
            TakenRow row;
            RcpBookList copy;
            BuildBase(copy);
            RcpBookNode* first = copy.m_pHead;
            // Taken out of the local list before the branch owns it, so that the node doesn't
            // belong to both when copy goes out of scope.
            copy.Unlink(first);
            row.branch.reset(first);
            CollectionFolder* f = Pick(folders);
            return Push(std::make_unique<InsertStep>(m_edit, InsertStep::paste, f->m_pBook,
                                                     int(m_random.bounded(f->ChapterCount() + 1)), std::move(row)));
        }
        case 'd': {
            CollectionFolder* f = Pick(folders);
            // An Item names either a folder, in its first member, or a recipe, in its second; the
            // other stays null.
            return Push(std::make_unique<DeleteStep>(m_edit, HistoryStep::Item{f->m_pBook, nullptr}, false));
        }
        case 'x':
            // The test for empty comes first, so Pick() isn't reached without a recipe to pick.
            return !recipes.empty()
                && Push(std::make_unique<DeleteStep>(m_edit, HistoryStep::Item{nullptr, Pick(recipes)}, true));
        case 'm': {
            CollectionFolder* to = Pick(folders);
            if (recipes.empty())
                return false;
            // Here the destination is a row of the folder, where chapters come before recipes, so
            // the chapter count is added. With 1 chapter and 3 recipes it lies between 1 and 4, 4
            // being after the last recipe.
            const int destination = to->ChapterCount() + int(m_random.bounded(int(to->m_recipes.size()) + 1));
            const HistoryStep::Item moved{nullptr, Pick(recipes)};
            return Push(std::make_unique<MoveStep>(m_edit, moved, to->m_pBook, destination, moved));
        }
        case 'M': {
            CollectionFolder* from = Pick(folders);
            // One move in three goes to the root, among the books. Otherwise the target may be the
            // moved folder itself or one inside it; whether such a move takes place is up to the
            // step's Do(), and Push() passes its answer on.
            CollectionFolder* to = m_random.bounded(3) == 0 ? &m_edit.Root() : Pick(folders);
            const HistoryStep::Item moved{from->m_pBook, nullptr};
            return Push(std::make_unique<MoveStep>(m_edit, moved, to->m_pBook,
                                                   int(m_random.bounded(to->ChapterCount() + 1)), moved));
        }
        case 's':
            return Push(std::make_unique<SortStep>(m_edit, Pick(folders)->m_pBook));
        case 'n': {
            // The draw comes first in the condition, so it is made whether or not there are
            // recipes. Without recipes a folder is renamed in any case.
            if (m_random.bounded(2) == 0 || recipes.empty())
                return Push(std::make_unique<RenameStep>(m_edit, HistoryStep::Item{Pick(folders)->m_pBook, nullptr}, name));
            return Push(std::make_unique<RenameStep>(m_edit, HistoryStep::Item{nullptr, Pick(recipes)}, name));
        }
        case 'e': {
            if (recipes.empty())
                return false;
            RecipeNode values;
            values.m_strName = name;
            values.m_strIngredients = QStringLiteral("яйца\n");
            values.m_strMethod = QString(3000, QLatin1Char('x'));
            // bounded(5) gives 0 to 4, so the rating lies between -2 and 2 and negative values
            // pass through the journal as well.
            values.m_nRating = qint16(int(m_random.bounded(5)) - 2);
            return Push(std::make_unique<ChangeRecipeStep>(m_edit, Pick(recipes), values));
        }
        case 'g': {
            if (recipes.empty())
                return false;
            RcpRecipeExtras extras;
            extras.m_tags << name << QStringLiteral("на праздник");
            extras.m_dServings = 2.5;
            extras.m_strServingsUnit = QStringLiteral("л");
            extras.m_strSource = QStringLiteral("https://example.org/") + name;
            extras.m_nPrepMinutes = 15;
            extras.m_nTotalMinutes = 75;
            extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/jpeg"), name.toUtf8().repeated(50),
                                                              QStringLiteral("подача")));
            // Now and then the extras go altogether.
            if (m_random.bounded(4) == 0)
                extras = RcpRecipeExtras();
            return Push(std::make_unique<ChangeExtrasStep>(m_edit, Pick(recipes), extras));
        }
        case 'G': {
            RcpBookExtras extras;
            extras.m_strDescription = name;
            extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), name.toUtf8()));
            return Push(std::make_unique<ChangeExtrasStep>(m_edit, Pick(folders)->m_pBook, extras));
        }
        // Undoing adds a group and a state of its own; it takes none back from the journal. The
        // script "puR" thus gives three groups when each step succeeds.
        case 'u':
            if (!m_history.canUndo())
                return false;
            m_history.undo();
            return true;
        case 'R':
            if (!m_history.canRedo())
                return false;
            m_history.redo();
            return true;
        }
        return false;
    }

    QRandomGenerator m_random;
    RcpBookList m_base;
    RcpBookList m_live;
    // Declared after m_live, to which it is bound, and before m_history, whose steps refer to it.
    // Members are destroyed in reverse order, so the steps go first.
    CollectionEdit m_edit;
    JournalEncoder m_encoder;
    QUndoStack m_history;
    QByteArray m_journal;
    std::vector<QString> m_states;
};

// A book with a chapter and three recipes: rows 0 "Горячее", 1 "Оливье",
// 2 "Винегрет", 3 "Селёдка под шубой".
void Starters(RcpBookList& books)
{
    // With these arguments InsertNew puts the new node last, which gives the row numbers the tests
    // below rely on.
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Закуски");
    RcpBookNode* hot = book->m_chapters.InsertNew(nullptr, false);
    hot->m_strName = QStringLiteral("Горячее");
    hot->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Борщ");
    for (const char* name : {"Оливье", "Винегрет", "Селёдка под шубой"}) {
        RecipeNode* recipe = book->m_recipes.InsertNew(nullptr, false);
        recipe->m_strName = QString::fromUtf8(name);
        recipe->m_strMethod = QStringLiteral("Нарезать, заправить");
    }
}

// Letters that stand twice in ops come up twice as often: 'g', 'u' and 'R' each have 2 chances in
// 18, the others 1. The generator is separate from the Session's own, even where both get the same
// seed.
QString RandomScript(quint32 seed, int length)
{
    const QString ops = QStringLiteral("bcrpdxmMsneggGuuRR");
    QRandomGenerator random(seed);
    QString script;
    for (int i = 0; i < length; ++i)
        script += ops[random.bounded(int(ops.size()))];
    return script;
}

// Picture bytes made from their offset, that count how often they are read.
class CountedPictures : public RcpByteSource
{
public:
    explicit CountedPictures(qint64 size) : m_nSize(size) {}
    qint64 Size() const override { return m_nSize; }
    // The count rises before the range is checked, so a refused read counts too. A range that
    // passes the end is refused as a whole, with nothing written.
    bool ReadAt(qint64 offset, char* data, qint64 size) const override
    {
        ++m_nReads;
        if (offset < 0 || size < 0 || offset + size > m_nSize)
            return false;
        for (qint64 i = 0; i < size; ++i)
            data[i] = char((offset + i) * 7 >> 3);
        return true;
    }
    // Goes through ReadAt and so adds to the count. The range must lie within Size(), since the
    // array starts uninitialized and a refused read leaves it unfilled.
    QByteArray Bytes(qint64 offset, qint64 size) const
    {
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        ReadAt(offset, bytes.data(), size);
        return bytes;
    }
    // Mutable because ReadAt is const but has to count.
    mutable std::atomic<int> m_nReads{0};

private:
    qint64 m_nSize;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the test of that name before it runs.
class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void truncatedAnywhere();
    void damaged_data();
    void damaged();
    void untitledSeed();
    void refusedOnOtherRecords_data();
    void refusedOnOtherRecords();
    void firstVersionUnchecked();
    void picturesCopiedByTheWriter();
};

// Fills the table with scripts for Session::Run, one letter a step, and the seed that settles
// which records they act on. Named rows try one kind of change along with its undo and redo; seeds
// 10 to 15 add six mixed scripts of 150 letters.
void TestJournal::roundTrip_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("add book, chapter, recipe") << "bcrr" << 1u;
    QTest::newRow("paste a branch, undo, redo") << "puR" << 2u;
    QTest::newRow("delete chapter and recipe, undone") << "dxuu" << 3u;
    QTest::newRow("moves, undone and redone") << "mMmMuuRu" << 4u;
    QTest::newRow("sort, undone, redone") << "suRusu" << 5u;
    QTest::newRow("rename and change, undone") << "neneuuR" << 6u;
    QTest::newRow("extras changed, undone, pasted") << "gGgeuRpgu" << 7u;
    for (quint32 seed = 10; seed < 16; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed))) << RandomScript(seed, 150) << seed;
}

// Replays an undamaged journal and expects the final live state, no damage, and every byte and
// group accounted for.
void TestJournal::roundTrip()
{
    QFETCH(QString, script);
    QFETCH(quint32, seed);
    Session session(seed);
    session.Run(script);
    JournalReader::Result result;
    QCOMPARE(session.Replayed(session.Journal(), &result), session.States().back());
    QCOMPARE(result.damage, QString());
    // One less than the states, because the first of them is the base, which has no group.
    QCOMPARE(result.groups, int(session.States().size()) - 1);
    QCOMPARE(result.wholeLength, session.Journal().size());
    QCOMPARE(result.header.title, QStringLiteral("Рецепты.tvl"));
    // Guards the test itself: a script whose steps were nearly all refused would pass the checks
    // above with little tried. At least two groups are needed.
    QVERIFY(session.States().size() > 2);
}

// Replays every prefix of one journal, from no bytes up to the whole.
void TestJournal::truncatedAnywhere()
{
    // Cut at every byte, the journal gives back the state after some whole
    // group, never a mix, and says what was lost unless it ends at a group.
    Session session(77);
    session.Run(QStringLiteral("pbrsuemMdxnuR"));
    const QByteArray journal = session.Journal();
    int lastGroups = -1;
    for (qsizetype length = 0; length <= journal.size(); ++length) {
        JournalReader::Result result;
        const QString state = session.Replayed(journal.left(length), &result);
        // As long as the header isn't whole no group can count. The replay must still have built
        // the base, and must report damage.
        if (!result.headerRead) {
            QCOMPARE(state, session.Base());
            QVERIFY(!result.damage.isEmpty());
            continue;
        }
        // A longer prefix may not yield fewer groups than a shorter one.
        QVERIFY(result.groups >= lastGroups);
        lastGroups = result.groups;
        QCOMPARE(state, session.States()[size_t(result.groups)]);
        // The cut falls on a boundary exactly when the whole part is as long as the prefix. That
        // includes a cut right after the header, with 0 groups and no damage.
        QCOMPARE(result.damage.isEmpty(), result.wholeLength == length);
        // Scan works without a collection to change, and has to count the same groups as Replay.
        QCOMPARE(JournalReader::Scan(journal.left(length)).groups, result.groups);
    }
    // The last pass used the full journal, so all the groups must have come back.
    QCOMPARE(lastGroups, int(session.States().size()) - 1);
}

void TestJournal::damaged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("wrong magic") << "magic";
    QTest::newRow("flipped byte in a change") << "crc";
    QTest::newRow("length beyond the end") << "length";
    QTest::newRow("a group that cannot be made whole") << "unmakeable";
}

// Spoils the journal in one of four ways and expects the groups ahead of the damage to stand, the
// rest to be left out and the damage reported.
void TestJournal::damaged()
{
    QFETCH(QString, kind);
    Session session(5);
    session.Run(QStringLiteral("brnes"));
    QByteArray journal = session.Journal();
    const qsizetype third = JournalReader::Scan(session.Journal()).wholeLength;
    // Where the third group starts: the journal read up to two groups.
    Session two(5);
    two.Run(QStringLiteral("br"));
    // The same seed and the same first two letters give the same bytes, so this journal is the
    // beginning of the longer one and its size is the offset of the third group.
    const qsizetype at = two.Journal().size();
    QVERIFY(at < third);
    int expected = 2;
    if (kind == QLatin1String("unmakeable")) {
        // Its first change would do, its second names a row that is not there.
        RcpBookList books;
        BuildBase(books);
        CollectionEdit edit(books);
        JournalEncoder encoder;
        // The encoder is called directly, so the records under edit stay as they are and a change
        // can be written that no real edit would produce. The valid rename comes first: if it
        // showed in the final state, the group would have been made by half.
        encoder.RowRenamed(edit.Root(), 0, QStringLiteral("Другое имя"));
        encoder.RowRemoved(edit.Root(), 999);
        encoder.Commit(true, 9);
        journal += encoder.TakeCommitted().Flatten();
        // The bad group is appended behind the session's own, which must all be kept.
        expected = int(session.States().size()) - 1;
    } else if (kind == QLatin1String("magic")) {
        journal[0] = 'X';
        expected = 0;
    } else if (kind == QLatin1String("crc")) {
        // Lands in the payload, past the frame, and flips a single bit there, so the content no
        // longer fits its checksum.
        journal[at + JournalFormat::kFrameSize + 3] ^= 0x20;
    } else {
        // Read as the highest byte of a four-byte little-endian length, 0x7F claims at least
        // 2130706432 bytes, far more than the journal holds.
        journal[at + 3] = char(0x7F);
    }
    JournalReader::Result result;
    const QString state = session.Replayed(journal, &result);
    QCOMPARE(result.groups, expected);
    QCOMPARE(state, expected ? session.States()[size_t(expected)] : session.Base());
    QVERIFY(!result.damage.isEmpty());
}

// Journals the starting records themselves, through SetSeed, ahead of the first edit.
void TestJournal::untitledSeed()
{
    // An untitled collection that began with records (search results) has
    // them in its journal ahead of the first change.
    RcpBookList live;
    BuildBase(live);
    CollectionEdit edit(live);
    JournalEncoder encoder;
    encoder.SetSeed(&live);
    edit.SetRecorder(&encoder);
    edit.Rename(*edit.Root().ChapterAt(0), 0, QStringLiteral("Другое"));
    encoder.Commit(true, 5);
    const QByteArray journal = JournalEncoder::EncodeHeader({}) + encoder.TakeCommitted().Flatten();
    RcpBookList replayed;
    // The callback adds nothing, so whatever the replayed list holds came out of the journal.
    const JournalReader::Result result = JournalReader::Replay(journal, replayed, [](RcpBookList&) {});
    // The seed makes a group of its own, followed by the one with the rename.
    QCOMPARE(result.groups, 2);
    QCOMPARE(Dump(replayed), Dump(live));
}

// Each row gives the edit to journal, the change made to the base before the replay, and the
// target that the message must name.
void TestJournal::refusedOnOtherRecords_data()
{
    // A change journalled on Starters, made again on a saved version that
    // another program changed: refused, and named, where what it acts on is
    // not as it was; nothing else is changed in its place.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("named");
    QTest::newRow("delete, recipes reordered") << "delete Винегрет" << "reorder" << "\"Винегрет\"";
    QTest::newRow("delete, recipe changed") << "delete Винегрет" << "change Винегрет" << "\"Винегрет\"";
    QTest::newRow("change, recipe changed") << "change Оливье" << "change Оливье" << "\"Оливье\"";
    QTest::newRow("rename, chapter renamed") << "rename Горячее" << "rename Горячее" << "\"Горячее\"";
    QTest::newRow("move, destination holds more") << "move Оливье" << "add to Горячее" << "\"Горячее\"";
    QTest::newRow("move, recipe renamed") << "move Оливье" << "rename Оливье" << "\"Оливье\"";
    QTest::newRow("insert, book renamed") << "insert" << "rename Закуски" << "\"Закуски\"";
    QTest::newRow("sort, book holds more") << "sort" << "add to Закуски" << "\"Закуски\"";
    QTest::newRow("new book, another book added") << "new book" << "new book" << "the list of books";
}

// Journals one edit on Starters, replays it on a base that was changed meanwhile and expects a
// refusal that leaves that base alone. A second replay on unchanged records shows that the journal
// itself was good.
void TestJournal::refusedOnOtherRecords()
{
    QFETCH(QString, edit);
    QFETCH(QString, other);
    QFETCH(QString, named);
    RcpBookList live;
    Starters(live);
    CollectionEdit edits(live);
    JournalEncoder encoder;
    edits.SetRecorder(&encoder);
    CollectionFolder& book = *edits.Root().ChapterAt(0);
    CollectionFolder& hot = *book.ChapterAt(0);
    const auto recipe = [] {
        auto r = std::make_unique<RecipeNode>();
        r->m_strName = QStringLiteral("Новый");
        return r;
    };
    if (edit == QStringLiteral("delete Винегрет")) {
        // Row 2, because the chapter takes row 0 and the recipes start at 1. QVERIFY makes sure
        // that the edit really happened; otherwise there would be nothing to refuse.
        QVERIFY(edits.Delete(book, 2));
    } else if (edit == QStringLiteral("change Оливье")) {
        RecipeNode values;
        values.m_strName = QStringLiteral("Оливье");
        values.m_strMethod = QStringLiteral("Иначе");
        QVERIFY(edits.ChangeRecipe(book, 1, values));
    } else if (edit == QStringLiteral("rename Горячее")) {
        QVERIFY(edits.Rename(book, 0, QStringLiteral("Вторые блюда")));
    } else if (edit == QStringLiteral("move Оливье")) {
        // The chapter holds one recipe at row 0, so destination 1 is behind it.
        QVERIFY(edits.MoveRow(book, 1, hot, 1));
    } else if (edit == QLatin1String("insert")) {
        QVERIFY(edits.InsertRecipe(book, 0, recipe()));
    } else if (edit == QLatin1String("sort")) {
        QVERIFY(edits.Sort(book));
    } else {
        QVERIFY(edits.AddBook(QStringLiteral("Десерты")));
    }
    encoder.Commit(true, 1);
    const QByteArray journal = JournalEncoder::EncodeHeader({}) + encoder.TakeCommitted().Flatten();

    // Stands in for the file changed by another program. It changes the lists directly, not
    // through CollectionEdit, so none of this reaches the encoder. It runs twice, for the expected
    // state and inside Replay, and must build the same records both times.
    const auto changedBase = [&](RcpBookList& books) {
        Starters(books);
        RcpBook* starters = books.m_pHead;
        const auto find = [&](const QString& name) {
            RecipeNode* r = starters->m_recipes.m_pHead;
            // The name has to be among the book's recipes, since the loop has no other end.
            while (r->m_strName.ToString() != name)
                r = r->m_pNext;
            return r;
        };
        // Everything after the first space: "change Винегрет" gives "Винегрет", while "reorder"
        // gives an empty name, which its branch doesn't use.
        const QString name = other.section(QLatin1Char(' '), 1);
        if (other == QLatin1String("reorder")) {
            RecipeNode* moved = find(QStringLiteral("Винегрет"));
            starters->m_recipes.Unlink(moved);
            starters->m_recipes.MoveIn(moved, nullptr, false);
        } else if (other.startsWith(QLatin1String("change"))) {
            find(name)->m_strMethod = QStringLiteral("По-другому");
        } else if (other == QStringLiteral("rename Горячее")) {
            starters->m_chapters.m_pHead->m_strName = QStringLiteral("Супы");
        } else if (other == QStringLiteral("rename Закуски")) {
            starters->m_strName = QStringLiteral("Салаты");
        } else if (other.startsWith(QLatin1String("rename"))) {
            // Reached for recipes alone, as the chapter and the book were dealt with above. Were
            // this general test first, find() would search the recipes for a name that none of
            // them has.
            find(name)->m_strName = QStringLiteral("Оливье с курицей");
        } else if (other == QStringLiteral("add to Горячее")) {
            starters->m_chapters.m_pHead->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Плов");
        } else if (other == QStringLiteral("add to Закуски")) {
            starters->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Икра");
        } else {
            books.InsertNew(nullptr, false)->m_strName = QStringLiteral("Напитки");
        }
    };
    RcpBookList expected;
    changedBase(expected);
    RcpBookList replayed;
    const JournalReader::Result result = JournalReader::Replay(journal, replayed, changedBase);
    // No group counts as made, and the dump below shows that the refused edit left no trace.
    QCOMPARE(result.groups, 0);
    QCOMPARE(Dump(replayed), Dump(expected));
    QVERIFY2(result.damage.contains(named + QStringLiteral(" is not as it was")), qPrintable(result.damage));

    // On the version it was made on, the same journal is made whole.
    RcpBookList same;
    QCOMPARE(JournalReader::Replay(journal, same, Starters).damage, QString());
    QCOMPARE(Dump(same), Dump(live));
}

// Puts a journal together byte by byte, since it has to carry version 1.
void TestJournal::firstVersionUnchecked()
{
    // A journal of the first version names no targets: its changes are
    // made as they are, as that version made them.
    QByteArray header;
    // Each payload opens with one byte for the kind of record, followed by that record's fields.
    header.append(char(JournalFormat::header));
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end. Little-endian, they make the number 1.
    header.append("\x01\0\0\0", 4);
    header.append(QByteArray(12, '\0'));                  // path, title, base name
    header.append(QByteArray(8, '\xff'));                 // base size -1
    header.append(QByteArray(8, '\xff'));                 // base time -1
    header.append(QByteArray(8, '\0'));                   // created
    QByteArray remove;
    remove.append(char(JournalFormat::removeRow));
    // Three little-endian 32-bit numbers: a path of 1 step, the step 0, then the row 2.
    remove.append("\x01\0\0\0\0\0\0\0\x02\0\0\0", 12); // path [0], row 2
    QByteArray commit;
    commit.append(char(JournalFormat::commit));
    commit.append(QByteArray(9, '\0'));
    QByteArray journal(JournalFormat::kMagic, JournalFormat::kMagicSize);
    // The order matters: header first, then the change, then the commit that closes its group.
    // AppendRecord puts the frame around each payload.
    for (const QByteArray* payload : {&header, &remove, &commit})
        JournalFormat::AppendRecord(journal, *payload);

    RcpBookList books;
    const JournalReader::Result result = JournalReader::Replay(journal, books, Starters);
    QCOMPARE(result.damage, QString());
    QCOMPARE(result.groups, 1);
    QStringList names;
    for (const RecipeNode* r = books.m_pHead->m_recipes.m_pHead; r; r = r->m_pNext)
        names << r->m_strName;
    // Row 2 was "Винегрет", after the chapter at 0 and "Оливье" at 1, so the other two recipes
    // remain.
    QCOMPARE(names, QStringList({"Оливье", "Селёдка под шубой"}));
}

// Follows pictures from the edit to the journal file: encoding may not read them, writing the file
// must, and replaying has to bring them back.
void TestJournal::picturesCopiedByTheWriter()
{
    // A pasted book with pictures in a file and in memory, and a recipe
    // whose picture is larger than a journal record may be.
    auto file = std::make_shared<CountedPictures>(qint64(3) << 30);
    const auto inFile = [&](qint64 offset, qint64 size) {
        // The checksum is taken from the real bytes, which already reads the source; the count is
        // set back to 0 before the edits for that reason.
        return RcpPicture::InSource(QStringLiteral("image/jpeg"), file, offset, size,
                                    Crc32(file->Bytes(offset, size).constData(), size));
    };
    auto pasted = std::make_unique<RcpBookNode>();
    pasted->m_strName = QStringLiteral("Выпечка");
    for (int i = 0; i < 3; ++i) {
        RecipeNode* r = pasted->m_recipes.InsertNew(nullptr, false);
        r->m_strName = QStringLiteral("Пирог %1").arg(i);
        RcpRecipeExtras extras;
        // Ranges start at 0, 300000 and 600000 and are 200000 to 200002 bytes long, so they don't
        // overlap and no two are alike. A mix-up of pictures would show in the dump.
        extras.m_pictures.push_back(inFile(i * 300000, 200000 + i));
        if (i == 1)
            extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), QByteArray(5000, 'm')));
        r->SetExtras(&extras);
    }
    auto huge = std::make_unique<RecipeNode>();
    huge->m_strName = QStringLiteral("Торт");
    RcpRecipeExtras hugeExtras;
    hugeExtras.m_tags << QStringLiteral("праздник");
    // 700 << 20 is 734003200 bytes, which fits both an int and the source.
    hugeExtras.m_pictures.push_back(RcpPicture::InSource(QStringLiteral("image/jpeg"), file, 0, 700 << 20, 1));
    huge->SetExtras(&hugeExtras);

    RcpBookList live;
    Starters(live);
    CollectionEdit edits(live);
    JournalEncoder encoder;
    edits.SetRecorder(&encoder);
    file->m_nReads = 0;
    QVERIFY(edits.InsertBranch(*edits.Root().ChapterAt(0), 0, std::move(pasted)));
    QVERIFY(edits.InsertRecipe(*edits.Root().ChapterAt(0), 0, std::move(huge)));
    // One commit covers both insertions, so the replay below counts a single group.
    encoder.Commit(true, 1);
    const JournalEncoder::Committed committed = encoder.TakeCommitted();
    // The window read none of the pictures, and holds none of their bytes.
    QCOMPARE(file->m_nReads.load(), 0);
    // The pictures of the branch alone come to more than 600000 bytes, so the limit would be
    // passed at once if they were copied in here.
    QVERIFY(committed.bytes.size() < 10000);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.tvj"));
    QVERIFY(RecoverySession::WriteNewFile(path, JournalEncoder::EncodeHeader({})));
    // The file must exist with its header before groups are appended. This is where the picture
    // bytes are fetched from their source, as the count shows next.
    QVERIFY(RecoverySession::AppendSynced(path, committed));
    QVERIFY(file->m_nReads.load() > 0);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray journal = written.readAll();
    // Writing to the file and flattening in memory are two ways to the same bytes, and must agree.
    QCOMPARE(journal, JournalEncoder::EncodeHeader({}) + committed.Flatten());

    // Made again: every picture, but the one too large, which the recipe
    // comes back without.
    RcpBookList replayed;
    const JournalReader::Result result = JournalReader::Replay(journal, replayed, Starters);
    QCOMPARE(result.damage, QString());
    QCOMPARE(result.groups, 1);
    // The cake went in at position 0 and so heads the list. Its picture is removed from the live
    // side to match the replay, while its tag stays and must have come back.
    live.m_pHead->m_recipes.m_pHead->m_pExtras->m_pictures.clear();
    QCOMPARE(Dump(replayed), Dump(live));
}

// No widgets are used here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
