#pragma once

#include "storage/Archive.h"

#include <QObject>

#include <atomic>
#include <functional>

// Runs one piece of work (reading or writing a collection) on a worker thread
// while the calling thread goes on handling its events, so its windows stay
// painted. The work reports progress and learns of a cancel through Hook();
// the calling thread hears of the progress through ProgressChanged.
class BackgroundWork : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundWork(QObject* parent = nullptr);
    ~BackgroundWork() override;

    // Runs job on a new thread and returns once it has ended, handling the
    // calling thread's events meanwhile. Whatever the job throws is thrown
    // again here. Where no thread can be started the job runs right here.
    void Run(const std::function<void()>& job);

    // The hook for the reader or writer: keeps the latest progress and
    // answers false once Cancel() was asked. Safe on any thread.
    ProgressHook Hook();
    // Asks the work to stop at its next report.
    void Cancel();
    bool IsCancelRequested() const { return m_bCancel.load(); }

    // How often ProgressChanged may come, in milliseconds.
    static constexpr int kProgressIntervalMs = 50;

signals:
    // The work has moved on (total: the expected end, -1 when unknown).
    // Emitted on the calling thread, at most once per interval.
    void ProgressChanged(qint64 done, qint64 total);

private:
    void PollProgress();

    std::atomic<qint64> m_nDone{0};
    std::atomic<qint64> m_nTotal{-1};
    std::atomic<bool> m_bCancel{false};
    qint64 m_nShownDone = -1;
};
