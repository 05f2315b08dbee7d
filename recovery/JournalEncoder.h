#pragma once

#include "model/CollectionRecorder.h"
#include "model/RcpExtrasCodec.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Writes the changes of a collection into journal records, in memory, as
// they happen: each costs what the change touches. The changes since the
// last Commit form the open group; Commit closes it, and the committed
// groups wait in memory until TakeCommitted hands them to the file. The
// bytes of pictures are not copied here but noted, with a share of them, for
// the writer to copy in (hundreds of megabytes for a pasted book are no work
// for the window). A record whose pictures would make it larger than a
// journal's reader takes, or the journal larger than half the memory there
// is (MemoryBudget), goes without its pictures.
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

    // Committed groups: their bytes, and the pictures whose bytes go in
    // between them (each at its position in bytes).
    struct Committed {
        QByteArray bytes;
        RcpExtrasCodec::DeferredPictures pictures;

        // The bytes as the journal file holds them, the pictures' read in (a
        // picture that cannot be read is as many zero bytes).
        QByteArray Flatten() const;
    };
    // Where a record's pictures go.
    struct PictureOut {
        RcpExtrasCodec::DeferredPictures* deferred;
        bool withPictures;
    };

    // Called at the first change of each group (to arrange its commit) and
    // when the records were replaced as a whole (the journal then starts over).
    void SetGroupStarted(std::function<void()> groupStarted) { m_groupStarted = std::move(groupStarted); }
    void SetReset(std::function<void()> reset) { m_reset = std::move(reset); }
    // Records that no file holds (an untitled window's search results): at
    // the first change after a start they go in first, as a group of their own.
    void SetSeed(const RcpBookList* books) { m_pSeed = books; }

    bool HasOpenGroup() const { return !m_open.isEmpty(); }
    bool HasCommitted() const { return !m_committed.bytes.isEmpty(); }
    // True once something was encoded since the last Restart.
    bool IsStarted() const { return m_bStarted; }
    // Closes the open group: when it was made (ms since the epoch) and
    // whether the collection then differed from its file.
    void Commit(bool modified, qint64 time);
    Committed TakeCommitted();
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
    void StartRecord();
    void End(QByteArray& open);
    // Where the pictures of a record with bytes of pictures go.
    PictureOut Pictures(qint64 bytes);

    // Below this a record's pictures are not worth asking the memory about.
    static constexpr qint64 kPictureBytesToCheck = qint64(16) << 20;

    QByteArray m_open;
    RcpExtrasCodec::DeferredPictures m_openPictures;
    Committed m_committed;
    qsizetype m_nRecordStart = 0;
    size_t m_nRecordPictures = 0;
    // The bytes of pictures the journal holds since it started.
    qint64 m_nPictureBytes = 0;
    const RcpBookList* m_pSeed = nullptr;
    bool m_bStarted = false;
    std::function<void()> m_groupStarted;
    std::function<void()> m_reset;
};
