/*
 * Estimates the memory still to be had by starting from what the machine reports and lowering it
 * by each limit that can be read. Throughout, -1 means unknown and 0 means nothing left, so the
 * two must not be mixed up.
 */
#include "storage/MemoryBudget.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray ReadSmallFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(64 * 1024);
}

// A "Name:   1234 kB" line of /proc/meminfo, in bytes; -1 when missing.
qint64 MeminfoField(const QByteArray& meminfo, const char* name)
{
    const QByteArray key = QByteArray(name) + ':';
    // The newline before the key keeps it from matching the tail of a longer name; the first line
    // has none and is tested separately.
    const qsizetype at = meminfo.startsWith(key) ? 0 : meminfo.indexOf('\n' + key);
    if (at < 0)
        return -1;
    const qsizetype from = at == 0 ? key.size() : at + 1 + key.size();
    const qsizetype end = meminfo.indexOf('\n', from);
    const QByteArray value = meminfo.mid(from, end < 0 ? -1 : end - from).trimmed();
    bool ok = false;
    // The number ends at the blank before the unit: "1234 kB" gives 1234, returned as 1263616
    // bytes.
    const qint64 kb = value.left(value.indexOf(' ')).toLongLong(&ok);
    return ok ? kb * 1024 : -1;
}

qint64 CgroupValue(const char* path)
{
    bool ok = false;
    const qint64 value = ReadSmallFile(path).trimmed().toLongLong(&ok); // "max" is no number
    return ok ? value : -1;
}

void Bound(qint64& budget, qint64 limit)
{
    // An unknown limit changes nothing, and the first known one replaces an unknown budget; after
    // that the smaller wins.
    if (limit >= 0)
        budget = budget < 0 ? limit : std::min(budget, limit);
}

} // namespace

qint64 MemoryBudget::Available()
{
    qint64 budget = -1;
    const QByteArray meminfo = ReadSmallFile("/proc/meminfo");
    const qint64 available = MeminfoField(meminfo, "MemAvailable");
    // A missing SwapFree comes back as -1 and is raised to 0, so it takes nothing away.
    if (available >= 0)
        budget = available + std::max<qint64>(0, MeminfoField(meminfo, "SwapFree"));

    const qint64 cgroupMax = CgroupValue("/sys/fs/cgroup/memory.max");
    const qint64 cgroupUsed = CgroupValue("/sys/fs/cgroup/memory.current");
    // With a maximum of 1000 and 1200 in use the room is 0; a negative result would be ignored by
    // Bound as unknown. Unknown use counts as none.
    if (cgroupMax >= 0)
        Bound(budget, std::max<qint64>(0, cgroupMax - std::max<qint64>(0, cgroupUsed)));

    // The address space limit also counts what the process has mapped already.
    const qint64 pageSize = sysconf(_SC_PAGESIZE);
    const QList<QByteArray> statm = ReadSmallFile("/proc/self/statm").split(' ');
    // The first field of statm is the total mapped size in pages: 25000 pages of 4096 bytes are
    // 102400000 bytes.
    const qint64 mapped = statm.isEmpty() ? 0 : statm.first().toLongLong() * pageSize;
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        Bound(budget, std::max<qint64>(0, qint64(limit.rlim_cur) - mapped));
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        Bound(budget, std::max<qint64>(0, qint64(limit.rlim_cur) - mapped));
    return budget;
}
