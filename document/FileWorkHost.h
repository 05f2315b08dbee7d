#pragma once

#include <QString>

#include <functional>

class BackgroundWork;

// What runs reading and writing files off the user-interface thread while
// showing their progress: the main window. Code that writes a file and knows
// no window (the text export) asks the current host.
class FileWorkHost
{
public:
    virtual ~FileWorkHost();

    // Runs job through work on a worker thread, showing the caption and the
    // progress; the user may stop it only when cancellable. Returns once the
    // job has ended, throwing what it threw.
    virtual void RunFileWork(const QString& caption, BackgroundWork& work, const std::function<void()>& job,
                             bool cancellable) = 0;

    // The host that Run uses from now on (null: none).
    static void SetCurrent(FileWorkHost* host);
    // Runs job through the current host, or right here under the wait cursor
    // when there is none (or it is busy with other work).
    static void Run(const QString& caption, BackgroundWork& work, const std::function<void()>& job,
                    bool cancellable);
};
