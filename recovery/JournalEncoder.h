#pragma once

#include "model/CollectionRecorder.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Writes the changes of a collection into journal records, in memory, as
// they happen: each costs what the change touches. The changes since the
// last Commit form the open group; Commit closes it, and the committed
// groups wait in memory until TakeCommitted hands them to the file.
class JournalEncoder : public CollectionRecorder
{
public:
    struct Header {
        QString path;       // the collection's file, empty when untitled
        QString title;
        // The saved version's name when it is kept beside the journal (its
        // name there is always the journal's with the base suffix), else empty.
        QString baseName;
        qint64 baseSize = -1;
        qint64 baseModified = -1;  // ms since the epoch
        qint64 created = 0;
    };
    // The magic and the header record: how a journal file starts.
    static QByteArray EncodeHeader(const Header& header);

    // Called at the first change of each group (to arrange its commit) and
    // when the records were replaced as a whole (the journal then starts over).
    void SetGroupStarted(std::function<void()> groupStarted) { m_groupStarted = std::move(groupStarted); }
    void SetReset(std::function<void()> reset) { m_reset = std::move(reset); }
    // Records that no file holds (an untitled window's search results): at
    // the first change after a start they go in first, as a group of their own.
    void SetSeed(const RcpBookList* books) { m_pSeed = books; }

    bool HasOpenGroup() const { return !m_open.isEmpty(); }
    bool HasCommitted() const { return !m_committed.isEmpty(); }
    // True once something was encoded since the last Restart.
    bool IsStarted() const { return m_bStarted; }
    // Closes the open group: when it was made (ms since the epoch) and
    // whether the collection then differed from its file.
    void Commit(bool modified, qint64 time);
    QByteArray TakeCommitted();
    // Forgets everything: the collection is as its file again.
    void Restart();
    // Goes on after a journal already on disk (recovered): no seed again.
    void Continue() { m_bStarted = true; }

    void BranchInserted(const CollectionFolder& parent, int index, const RcpBook& branch) override;
    void RecipeInserted(const CollectionFolder& parent, int index, const Recipe& recipe) override;
    void RowRemoved(const CollectionFolder& parent, int row) override;
    void RowMoved(const CollectionFolder& from, int row, const CollectionFolder& to, int destination) override;
    void FolderSorted(const CollectionFolder& folder) override;
    void FolderReordered(const CollectionFolder& folder, const CollectionEdit::ContentsOrder& order) override;
    void RowRenamed(const CollectionFolder& parent, int row, const QString& name) override;
    void RecipeChanged(const CollectionFolder& parent, int row, const Recipe& values) override;
    void RecipeExtrasChanged(const CollectionFolder& parent, int row, const RcpRecipeExtras& extras) override;
    void BookExtrasChanged(const CollectionFolder& parent, int row, const RcpBookExtras& extras) override;
    void RecordsReset() override;

private:
    // Starts a record at the end of the open group (and the group, and the
    // seed) and returns where its payload goes; End completes its frame.
    QByteArray& Begin();
    void End(QByteArray& open);

    QByteArray m_open;
    QByteArray m_committed;
    qsizetype m_nRecordStart = 0;
    const RcpBookList* m_pSeed = nullptr;
    bool m_bStarted = false;
    std::function<void()> m_groupStarted;
    std::function<void()> m_reset;
};
