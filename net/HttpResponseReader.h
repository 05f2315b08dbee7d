#pragma once

#include "net/GzipDecoder.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// The answer of a web server to one GET, read as its bytes arrive: the
// status line, the header fields and the body, framed by Content-Length,
// by chunks or by the end of the connection. Everything a server sends is
// held to limits: the head to 64 KB and 100 lines, the body as received and
// as unpacked to the page limit. Only a successful answer's body is kept
// (and unpacked); the body of a redirect or an error is counted and dropped.
class HttpResponseReader
{
public:
    static constexpr int kMaxHeadBytes = 64 << 10;
    static constexpr int kMaxHeadLines = 100;
    static constexpr int kMaxChunkLine = 1024;

    explicit HttpResponseReader(qint64 maxBytes);

    // Takes the next bytes from the server; false once the answer is
    // refused, with Error() saying why. Bytes after its end are ignored.
    bool Feed(const char* data, qint64 size);
    // The server closed the connection: false when the answer was cut short.
    bool Close();

    bool Done() const { return m_state == State::Done; }
    const QString& Error() const { return m_strError; }

    int Status() const { return m_nStatus; }
    const QByteArray& Reason() const { return m_reason; }
    // The value of a header field, those of repeated fields joined by ", ";
    // empty when the server sent none.
    QByteArray Header(const QByteArray& name) const;
    // The page, unpacked; empty for any but a successful answer.
    const QByteArray& Body() const { return m_body; }
    QByteArray TakeBody() { return std::move(m_body); }
    // The page's length as the server announced it, -1 when it did not.
    qint64 Total() const { return m_nTotal; }

    static QString TooLarge(qint64 maxBytes);

private:
    enum class State { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done, Failed };
    enum class Framing { Length, Chunked, UntilClose };

    bool Step(const char*& data, qint64& size);
    bool TakeLine(const char*& data, qint64& size, qint64 limit, const char* what);
    bool HeadLine(const QByteArray& line);
    bool StatusLine(const QByteArray& line);
    bool HeadEnd();
    bool ChunkSize(const QByteArray& line);
    bool Content(const char* data, qint64 size);
    bool Finish();
    bool Fail(const QString& why);
    bool Bad(const char* why);

    qint64 m_nMaxBytes;
    State m_state = State::StatusLine;
    Framing m_framing = Framing::UntilClose;
    QByteArray m_line;
    qint64 m_nHeadBytes = 0;
    int m_nHeadLines = 0;
    bool m_bAnyByte = false;
    int m_nStatus = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_fields;  // names in lower case
    bool m_bKeep = false;
    std::unique_ptr<GzipDecoder> m_pGzip;
    qint64 m_nTotal = -1;
    qint64 m_nLeft = 0;       // of the body or of the chunk being read
    qint64 m_nReceived = 0;   // body bytes as they came, framing included
    QByteArray m_body;
    QString m_strError;
};
