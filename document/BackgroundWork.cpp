/*
 * Runs a job on a worker thread inside a local event loop and passes its progress across. The
 * hook, called by the job, only stores numbers in atomics; a timer on the calling thread picks
 * them up and emits the signal. Run resets the cancel flag and the counters first, so a Cancel()
 * counts only for the run under way.
 */
#include "document/BackgroundWork.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

BackgroundWork::BackgroundWork(QObject* parent)
    : QObject(parent)
{
}

BackgroundWork::~BackgroundWork() = default;

ProgressHook BackgroundWork::Hook()
{
    return [this](qint64 done, qint64 total) {
        m_nTotal.store(total, std::memory_order_relaxed);
        m_nDone.store(done, std::memory_order_relaxed);
        return !m_bCancel.load();
    };
}

void BackgroundWork::Cancel()
{
    m_bCancel.store(true);
}

void BackgroundWork::PollProgress()
{
    const qint64 done = m_nDone.load(std::memory_order_relaxed);
    if (done == m_nShownDone)
        return;
    m_nShownDone = done;
    emit ProgressChanged(done, m_nTotal.load(std::memory_order_relaxed));
}

void BackgroundWork::Run(const std::function<void()>& job)
{
    m_bCancel.store(false);
    m_nDone.store(0);
    m_nTotal.store(-1);
    m_nShownDone = -1;

    std::exception_ptr error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop loop;
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer progress;
    progress.setInterval(kProgressIntervalMs);
    connect(&progress, &QTimer::timeout, this, &BackgroundWork::PollProgress);

    thread->start();
    // A short job may have finished by now; isRunning() alone would take it for a thread that
    // never started and run the job twice.
    if (thread->isRunning() || thread->isFinished()) {
        progress.start();
        // The quit is queued, so a job that has already ended still ends the loop.
        loop.exec();
        // finished is emitted before the thread has quite ended; only after wait() may error be
        // read here and the QThread deleted.
        thread->wait();
    } else {
        // No thread could be had: the work is done all the same, only the
        // window is not painted meanwhile.
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
    }
    progress.stop();
    PollProgress();
    if (error)
        std::rethrow_exception(error);
}
