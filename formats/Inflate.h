#pragma once

#include <QByteArray>
#include <QString>

// gzip data made whole again, with a bound on what it may grow to: the size
// is checked while inflating, whatever the data says of itself, so a small
// file that would expand to gigabytes stops at the bound.
class Inflate
{
public:
    static bool IsGzip(const QByteArray& head) { return head.startsWith("\x1F\x8B"); }

    // The data inflated into out. false, with why, when it is damaged, cut
    // short, or would be larger than limit bytes. inflated, when given, gets
    // how many bytes came out, also of data that failed.
    static bool Gunzip(const QByteArray& data, qint64 limit, QByteArray* out, QString* why, qint64* inflated = nullptr);
};
