#include "document/FileWorkHost.h"

#include "document/BackgroundWork.h"
#include "ui/WaitCursor.h"

static FileWorkHost* s_pCurrent = nullptr;
// One piece of file work at a time: a second one asked for meanwhile runs
// where it is asked.
static bool s_bBusy = false;

FileWorkHost::~FileWorkHost()
{
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

void FileWorkHost::SetCurrent(FileWorkHost* host)
{
    s_pCurrent = host;
}

void FileWorkHost::Run(const QString& caption, BackgroundWork& work, const std::function<void()>& job,
                       bool cancellable)
{
    if (!s_pCurrent || s_bBusy) {
        CWaitCursor wait;
        job();
        return;
    }
    s_bBusy = true;
    try {
        s_pCurrent->RunFileWork(caption, work, job, cancellable);
    } catch (...) {
        s_bBusy = false;
        throw;
    }
    s_bBusy = false;
}
