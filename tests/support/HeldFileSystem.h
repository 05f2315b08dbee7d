#pragma once

#include "storage/FileSystemCalls.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>

// Stands in for the system's file calls while it lives, so a test reaches the
// writes the program makes on its own: opening a file for writing can be held
// until the test lets it go (a slow save), or made to fail.
class HeldFileSystem : public FileSystemCalls
{
public:
    HeldFileSystem() { FileSystemCalls::SetSystem(this); }
    ~HeldFileSystem() override
    {
        Release();
        FileSystemCalls::SetSystem(nullptr);
    }
    HeldFileSystem(const HeldFileSystem&) = delete;
    HeldFileSystem& operator=(const HeldFileSystem&) = delete;

    // The next opens for writing wait until Release.
    void Hold() { m_bHold = true; }
    void Release() { m_bHold = false; }
    // True while a write waits at its open.
    bool IsHolding() const { return m_bWaiting; }
    // Opens for writing fail with this errno (0: they succeed).
    void FailOpenForWriting(int errnoValue) { m_nOpenError = errnoValue; }

    int Open(const char* path, int flags, mode_t mode) override
    {
        if ((flags & O_ACCMODE) != O_RDONLY) {
            while (m_bHold) {
                m_bWaiting = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            m_bWaiting = false;
            if (const int error = m_nOpenError.load()) {
                errno = error;
                return -1;
            }
        }
        return FileSystemCalls::Open(path, flags, mode);
    }

private:
    std::atomic<bool> m_bHold{false};
    std::atomic<bool> m_bWaiting{false};
    std::atomic<int> m_nOpenError{0};
};
