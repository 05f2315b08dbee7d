#pragma once

#include "recovery/JournalEncoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// This process's part of the recovery folder: a lock held while the process
// lives (its name starts every file of the session, so another process can
// tell whether the owner is alive), and one writer thread that does all the
// file work of the session's journals in the order it was asked for, so the
// window never waits for the disk. The folder is made and used as
// PrivateFolder says, with mode 0700, every file with 0600: they hold the
// user's data. Nothing there is opened through a link or waited on.
class PrivateFolder;
class SessionLock;

class RecoverySession
{
public:
    // $XDG_STATE_HOME/tarvel/recovery, by default ~/.local/state/tarvel/recovery.
    static QString DefaultFolder();
    // The folder opened as the program's own (PrivateFolder): below the
    // state home each folder from there on, elsewhere the last one.
    static std::unique_ptr<PrivateFolder> OpenFolder(const QString& folder, bool make);
    // The session name at the start of an entry's file name, or empty.
    static QString SessionOf(const QString& fileName);
    static QString LockName(const QString& session) { return session + QStringLiteral(".lock"); }
    static constexpr const char* kJournalSuffix = ".tvj";
    static constexpr const char* kBaseSuffix = ".tvl";

    explicit RecoverySession(const QString& folder = DefaultFolder());
    // Waits for the writes asked for, then lets the lock go.
    ~RecoverySession();
    RecoverySession(const RecoverySession&) = delete;
    RecoverySession& operator=(const RecoverySession&) = delete;

    // False when the folder or the lock could not be made: nothing is kept,
    // and Failure() says why.
    bool IsReady() const { return m_bReady; }
    const QString& Failure() const { return m_strFailure; }
    const QString& Folder() const { return m_strFolder; }
    const QString& Id() const { return m_strId; }
    // A new entry of this session: the journal's path; its base's path is
    // BasePath of it.
    QString NewJournalPath();
    static QString BasePath(const QString& journalPath);

    // Queued for the writer thread, done in this order:
    // the saved version of a collection kept as the entry's base (a clone
    // where the file system shares blocks, else a copy: a file nothing else
    // writes into), an empty path removing it;
    void KeepBase(const QString& source, const QString& base);
    // a new journal with this header (the base's size and time filled in
    // from the base as it is then), written beside and renamed into place;
    void StartJournal(const QString& journal, const JournalEncoder::Header& header);
    // whole groups appended to the journal and synced;
    // the pictures' bytes are copied in here, from where they lie;
    void Append(const QString& journal, JournalEncoder::Committed groups);
    void Remove(const QStringList& paths);
    // Returns once everything asked for so far is done.
    void Wait();

    // The writer's work done right here (the session's thread runs these).
    static bool WriteNewFile(const QString& path, const QByteArray& bytes);
    static bool AppendSynced(const QString& path, const JournalEncoder::Committed& groups);
    static bool CloneOrCopy(const QString& source, const QString& target);

private:
    void Post(std::function<void()> job);
    void Run();

    QString m_strFolder;
    QString m_strId;
    std::unique_ptr<PrivateFolder> m_pFolder;
    std::unique_ptr<SessionLock> m_pLock;
    bool m_bReady = false;
    QString m_strFailure;
    int m_nEntries = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_bBusy = false;
    bool m_bStop = false;
    std::thread m_thread;
};
