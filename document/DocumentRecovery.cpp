/*
 * Turns the document's recorded changes into a journal on disk. The encoder calls GroupStarted
 * when a group begins, a queued Commit closes the group, and the timer or an outside call leads to
 * Flush, which hands the closed groups to the session. When the document matches its file again,
 * Clean drops what was gathered and removes the journal. m_bJournalOnDisk tells whether the next
 * Flush has to start a journal with a header.
 */
#include "document/DocumentRecovery.h"

#include "document/TarvelDoc.h"
#include "recovery/RecoverySession.h"

#include <QDateTime>
#include <QFileInfo>

DocumentRecovery::DocumentRecovery(CTarvelDoc& doc, RecoverySession& session, int seconds,
                                   const QString& adoptedJournal)
    : QObject(&doc), m_doc(doc), m_session(session)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(seconds * 1000);
    connect(&m_timer, &QTimer::timeout, this, &DocumentRecovery::Flush);
    m_encoder.SetGroupStarted([this] { GroupStarted(); });
    m_encoder.SetReset([this] {
        // Read again from the file: that is the base now.
        Clean();
        KeepBase();
    });
    // An untitled collection that starts with records (search results)
    // keeps them in its journal: no file holds them.
    m_encoder.SetSeed(doc.GetPathName().isEmpty() ? &doc.m_books : nullptr);
    connect(&doc, &CTarvelDoc::ModifiedChanged, this, [this](bool modified) {
        if (!modified)
            Clean();
    });
    if (adoptedJournal.isEmpty()) {
        m_strJournal = session.NewJournalPath();
        KeepBase();
    } else {
        // The adopted journal was written against the base that may lie beside it, so no base is
        // copied anew, and Flush appends without a second header.
        m_strJournal = adoptedJournal;
        m_bHasBase = QFileInfo::exists(RecoverySession::BasePath(adoptedJournal));
        m_bJournalOnDisk = true;
        m_encoder.Continue();
    }
    doc.SetRecorder(&m_encoder);
}

DocumentRecovery::~DocumentRecovery()
{
    // The encoder is a member and goes with this object, so the document must let go of it first.
    m_doc.SetRecorder(nullptr);
    m_session.Remove({m_strJournal, RecoverySession::BasePath(m_strJournal)});
}

void DocumentRecovery::KeepBase()
{
    m_bHasBase = !m_doc.GetPathName().isEmpty();
    m_session.KeepBase(m_doc.GetPathName(), RecoverySession::BasePath(m_strJournal));
}

void DocumentRecovery::Saved()
{
    // The old journal goes before the base is replaced, since its changes do not build on the new
    // file.
    Clean();
    m_encoder.SetSeed(nullptr);
    KeepBase();
}

void DocumentRecovery::GroupStarted()
{
    if (m_bCommitPosted)
        return;
    m_bCommitPosted = true;
    // Everything one command changes is done before the window is back in
    // its event loop: that is the state the user sees.
    QMetaObject::invokeMethod(this, [this] { Commit(); }, Qt::QueuedConnection);
}

void DocumentRecovery::Commit()
{
    m_bCommitPosted = false;
    m_encoder.Commit(m_doc.IsModified(), QDateTime::currentMSecsSinceEpoch());
    // A running timer is not restarted: with a delay of 60 s, groups closed at 0 s and 50 s both
    // go out at 60 s.
    if (m_encoder.HasCommitted() && !m_timer.isActive())
        m_timer.start();
}

void DocumentRecovery::Flush()
{
    m_timer.stop();
    if (m_encoder.HasOpenGroup())
        Commit();
    if (!m_encoder.HasCommitted())
        return;
    if (!m_bJournalOnDisk) {
        JournalEncoder::Header header;
        header.path = m_doc.GetPathName();
        header.title = m_doc.GetTitle();
        header.baseName = m_bHasBase ? QFileInfo(RecoverySession::BasePath(m_strJournal)).fileName() : QString();
        header.created = QDateTime::currentMSecsSinceEpoch();
        m_session.StartJournal(m_strJournal, header);
        m_bJournalOnDisk = true;
    }
    m_session.Append(m_strJournal, m_encoder.TakeCommitted());
}

void DocumentRecovery::Clean()
{
    m_timer.stop();
    m_encoder.Restart();
    if (m_bJournalOnDisk) {
        m_session.Remove({m_strJournal});
        m_bJournalOnDisk = false;
    }
}
