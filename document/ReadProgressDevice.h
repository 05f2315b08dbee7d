#pragma once

#include "storage/Archive.h"

#include <QIODevice>

// Reads another device and tells a hook how far the reading got: the file
// import knows nothing of progress. When the hook answers false the reading
// fails, as a cancelled read.
class ReadProgressDevice : public QIODevice
{
public:
    // offset and total place this device's bytes within a larger piece of
    // work (several files): the hook hears offset + position of total.
    ReadProgressDevice(QIODevice& source, ProgressHook hook, qint64 offset, qint64 total);

    bool open(OpenMode mode) override;
    bool isSequential() const override { return m_source.isSequential(); }
    qint64 size() const override { return m_source.size(); }
    bool seek(qint64 pos) override;
    bool WasCancelled() const { return m_bCancelled; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& m_source;
    ProgressHook m_hook;
    qint64 m_nOffset;
    qint64 m_nTotal;
    bool m_bCancelled = false;
};
