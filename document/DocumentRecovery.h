#pragma once

#include "recovery/JournalEncoder.h"

#include <QObject>
#include <QString>
#include <QTimer>

class CTarvelDoc;
class RecoverySession;

// Keeps what rebuilds a document's unsaved work in the recovery folder: the
// saved version of its file (the base) and a journal of every change since.
// A change is encoded at once on the window thread, costing what it
// touches; its group closes when the window is back in its event loop, and
// the closed groups go to the session's writer thread no later than the
// autosave delay after the first of them. Its files go when the document is
// saved, becomes unmodified again, or goes (closed, "No" to saving it).
// Lives as a child of its document.
class DocumentRecovery : public QObject
{
    Q_OBJECT
public:
    // seconds: the autosave delay (above 0). adoptedJournal: a recovered
    // entry, already this session's, that the journal goes on from.
    DocumentRecovery(CTarvelDoc& doc, RecoverySession& session, int seconds,
                     const QString& adoptedJournal = QString());
    ~DocumentRecovery() override;

    // The document was written to its file (perhaps under a new name): the
    // journal starts over from that file.
    void Saved();
    // Hands what is closed to the writer now, without waiting for the delay.
    void Flush();
    const QString& JournalPath() const { return m_strJournal; }

private:
    void GroupStarted();
    void Commit();
    // The document is as its base again: no journal is needed.
    void Clean();
    void KeepBase();

    CTarvelDoc& m_doc;
    RecoverySession& m_session;
    JournalEncoder m_encoder;
    QTimer m_timer;
    QString m_strJournal;
    bool m_bHasBase = false;
    bool m_bJournalOnDisk = false;
    bool m_bCommitPosted = false;
};
