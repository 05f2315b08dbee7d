/*
 * Parses an HTTP answer piece by piece, as a state machine that keeps its place in m_state between
 * calls. Feed hands the bytes to Step, which collects lines through TakeLine or passes body bytes
 * to Content; HeadEnd chooses how the body is framed once the blank line after the fields has
 * come. Finish leads to Done and Fail to Failed, and both states are final. False from a step
 * means the answer was refused, except in TakeLine, where it can also mean that the line is not
 * whole yet.
 */
#include "net/HttpResponseReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool IsTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits a comma-separated field value into trimmed lower-case items and drops empty ones: "GZIP,
// ,Chunked" gives gzip and chunked, so HeadEnd can compare them directly.
QList<QByteArray> ListOf(const QByteArray& value)
{
    QList<QByteArray> items;
    for (const QByteArray& item : value.split(',')) {
        const QByteArray trimmed = item.trimmed().toLower();
        if (!trimmed.isEmpty())
            items << trimmed;
    }
    return items;
}

} // namespace

HttpResponseReader::HttpResponseReader(qint64 maxBytes) : m_nMaxBytes(maxBytes) {}

QString HttpResponseReader::TooLarge(qint64 maxBytes)
{
    return QStringLiteral("page larger than %1 MB").arg(maxBytes / double(1 << 20), 0, 'g', 3);
}

QByteArray HttpResponseReader::Header(const QByteArray& name) const
{
    const QByteArray key = name.toLower();
    QByteArray value;
    for (const auto& field : m_fields) {
        if (field.first != key)
            continue;
        if (!value.isEmpty())
            value += ", ";
        value += field.second;
    }
    return value;
}

// Ends the reading for good and drops the partial page, so no part of a refused answer is left in
// Body().
bool HttpResponseReader::Fail(const QString& why)
{
    m_state = State::Failed;
    m_strError = why;
    m_body.clear();
    m_line.clear();
    m_pGzip.reset();
    return false;
}

bool HttpResponseReader::Bad(const char* why)
{
    return Fail(QStringLiteral("bad answer from the server: %1").arg(QLatin1String(why)));
}

bool HttpResponseReader::Feed(const char* data, qint64 size)
{
    if (size > 0)
        m_bAnyByte = true;
    while (size > 0) {
        if (m_state == State::Done)
            return true;
        if (m_state == State::Failed)
            return false;
        // Everything after the head counts as the page received, chunk
        // framing and trailers too; none of it past the limit is looked at.
        const bool body = m_state != State::StatusLine && m_state != State::Headers;
        if (body && m_nReceived >= m_nMaxBytes)
            return Fail(TooLarge(m_nMaxBytes));
        // Only what the limit still allows is offered to Step. With a limit of 100 and 90
        // received, a piece of 30 is cut to 10; if those do not complete the answer, the next pass
        // refuses it. A page that ends exactly at the limit passes, because Done is looked at
        // first.
        const qint64 span = body ? std::min(size, m_nMaxBytes - m_nReceived) : size;
        qint64 left = span;
        const bool ok = Step(data, left);
        const qint64 used = span - left;
        if (body)
            m_nReceived += used;
        size -= used;
        if (!ok)
            return false;
    }
    return m_state != State::Failed;
}

bool HttpResponseReader::Step(const char*& data, qint64& size)
{
    switch (m_state) {
    case State::Done:
        return true;
    case State::Failed:
        return false;
    case State::StatusLine:
    case State::Headers:
    case State::Trailers: {
        const qint64 before = size;
        // What the line holds so far is counted in the head already.
        const bool whole = TakeLine(data, size, kMaxHeadBytes - m_nHeadBytes + m_line.size(), nullptr);
        m_nHeadBytes += before - size;
        // TakeLine's false has two meanings, so the state tells a refusal from a line still
        // waiting for its end.
        if (m_state == State::Failed)
            return false;
        if (!whole)
            return true;
        if (m_state != State::StatusLine && !m_line.isEmpty() && ++m_nHeadLines > kMaxHeadLines)
            return Bad(m_state == State::Trailers ? "more than 100 trailer lines" : "more than 100 header lines");
        const QByteArray line = std::move(m_line);
        m_line.clear();
        return HeadLine(line);
    }
    case State::ChunkSize:
    case State::ChunkEnd: {
        // After a chunk's data only its line end may come, so 2 bytes are enough for CR LF. A bare
        // LF passes too; "x" and LF fit the limit and are caught by the test for an empty line
        // below.
        const bool whole = TakeLine(data, size, m_state == State::ChunkSize ? kMaxChunkLine : 2,
                                    m_state == State::ChunkSize ? "a chunk size line without end"
                                                                : "a chunk longer than its size");
        if (m_state == State::Failed)
            return false;
        if (!whole)
            return true;
        const QByteArray line = std::move(m_line);
        m_line.clear();
        if (m_state == State::ChunkSize)
            return ChunkSize(line);
        if (!line.isEmpty())
            return Bad("a chunk longer than its size");
        m_state = State::ChunkSize;
        return true;
    }
    case State::Body:
    case State::ChunkData: {
        const qint64 take = m_framing == Framing::UntilClose ? size : std::min(size, m_nLeft);
        if (!Content(data, take))
            return false;
        data += take;
        size -= take;
        if (m_framing == Framing::UntilClose)
            return true;
        m_nLeft -= take;
        if (m_nLeft > 0)
            return true;
        if (m_state == State::ChunkData) {
            m_state = State::ChunkEnd;
            return true;
        }
        return Finish();
    }
    }
    return false;
}

// Without a length or chunks the close is itself the end of the page. Elsewhere it cuts the answer
// short, even between two chunks, because the chunk of size 0 has not been seen.
bool HttpResponseReader::Close()
{
    if (m_state == State::Failed)
        return false;
    if (m_state == State::Done)
        return true;
    if (m_state == State::Body && m_framing == Framing::UntilClose)
        return Finish();
    return Fail(m_bAnyByte ? QStringLiteral("connection lost: the server closed it before the end of its answer")
                           : QStringLiteral("connection lost: the server closed it without an answer"));
}

bool HttpResponseReader::TakeLine(const char*& data, qint64& size, qint64 limit, const char* what)
{
    const char* end = static_cast<const char*>(std::memchr(data, '\n', size_t(size)));
    const qint64 take = end ? end - data + 1 : size;
    // limit is for the whole line with its line end, counting what earlier calls left in m_line.
    // If the head has used 1000 bytes, 200 of them in this unfinished line, Step passes 65536 -
    // 1000 + 200 = 64736. The test comes before the append, so m_line never grows past it.
    if (m_line.size() + take > limit) {
        if (what)
            return Bad(what);
        return Bad(m_state == State::Trailers ? "trailer fields longer than 64 KB" : "a head longer than 64 KB");
    }
    m_line.append(data, take);
    data += take;
    size -= take;
    if (!end)
        return false;
    m_line.chop(1);
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    return true;
}

bool HttpResponseReader::HeadLine(const QByteArray& line)
{
    if (m_state == State::StatusLine)
        return StatusLine(line);
    if (line.isEmpty())
        return HeadEnd();
    if (m_state == State::Trailers)
        return true;  // nothing of the page
    if (line.front() == ' ' || line.front() == '\t') {
        // A value continued on the next line.
        if (m_fields.isEmpty())
            return Bad("a header line that continues nothing");
        m_fields.back().second += ' ' + line.trimmed();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    // No colon gives -1 and an empty name 0; both are refused. A blank before the colon is refused
    // too, as it is no token character.
    if (colon <= 0 || !std::all_of(line.begin(), line.begin() + colon, IsTokenChar))
        return Bad("a header line that is no field");
    m_fields.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    return true;
}

// The size is tested first, so the fixed positions read after it exist. In "HTTP/1.1 404 Not
// Found" the status stands at 9 to 11 and the reason starts at 13; a line of just 12 characters
// has an empty reason.
bool HttpResponseReader::StatusLine(const QByteArray& line)
{
    // HTTP/1.1 200 OK
    const bool shaped = line.size() >= 12 && line.startsWith("HTTP/") && std::isdigit(uchar(line[5]))
                        && line[6] == '.' && std::isdigit(uchar(line[7])) && line[8] == ' '
                        && std::isdigit(uchar(line[9])) && std::isdigit(uchar(line[10]))
                        && std::isdigit(uchar(line[11])) && (line.size() == 12 || line[12] == ' ');
    if (!shaped || line[9] == '0')
        return Bad("no HTTP status line");
    m_nStatus = line.mid(9, 3).toInt();
    m_reason = line.mid(13).trimmed();
    m_state = State::Headers;
    return true;
}

// Runs at the blank line that ends a head or the trailers. The order of the choices matters: 204
// and 304 have no body whatever their fields say, Transfer-Encoding outranks Content-Length, and
// with neither the body runs until the connection closes, as m_framing is set at first.
bool HttpResponseReader::HeadEnd()
{
    if (m_state == State::Trailers)
        return Finish();
    if (m_nStatus < 200) {
        // An interim answer: the real one follows, in the same 64 KB.
        if (m_nStatus == 101)
            return Bad("a change of protocol");
        // m_nHeadBytes and m_nHeadLines are left standing, so a run of interim answers cannot go
        // on without end.
        m_fields.clear();
        m_reason.clear();
        m_state = State::StatusLine;
        return true;
    }
    m_bKeep = m_nStatus < 300;
    const QList<QByteArray> transfer = ListOf(Header("Transfer-Encoding"));
    const QByteArray length = Header("Content-Length");
    if (m_nStatus == 204 || m_nStatus == 304) {
        return Finish();
    } else if (!transfer.isEmpty()) {
        m_framing = transfer.back() == "chunked" ? Framing::Chunked : Framing::UntilClose;
    } else if (!length.isEmpty()) {
        // Repeated fields must agree.
        const QList<QByteArray> values = length.split(',');
        const QByteArray first = values.front().trimmed();
        // Header joins repeated fields, so "5, 5" passes and "5, 6" does not. At most 18 digits
        // keep toLongLong from overflowing, since a qint64 holds every 18-digit number.
        bool ok = !first.isEmpty() && first.size() <= 18
                  && std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; });
        for (const QByteArray& value : values)
            ok = ok && value.trimmed() == first;
        if (!ok)
            return Bad("a Content-Length that is no length");
        m_framing = Framing::Length;
        m_nLeft = first.toLongLong();
        if (m_nLeft > m_nMaxBytes)
            return Fail(TooLarge(m_nMaxBytes));
    }
    if (m_bKeep) {
        QList<QByteArray> coding = ListOf(Header("Content-Encoding"));
        coding.removeAll("identity");
        if (coding == QList<QByteArray>{"gzip"} || coding == QList<QByteArray>{"x-gzip"})
            m_pGzip = std::make_unique<GzipDecoder>(m_nMaxBytes);
        else if (!coding.isEmpty())
            return Fail(QStringLiteral("the page comes compressed as \"%1\", which cannot be unpacked")
                            .arg(QString::fromLatin1(Header("Content-Encoding")).left(100)));
        // With gzip the length counts packed bytes, not the page's, so the total stays unknown at
        // -1.
        if (m_framing == Framing::Length && !m_pGzip)
            m_nTotal = m_nLeft;
    }
    // A length of 0 has to finish here: Step runs only when bytes arrive, and none need follow.
    if (m_framing == Framing::Chunked)
        m_state = State::ChunkSize;
    else if (m_framing == Framing::Length && m_nLeft == 0)
        return Finish();
    else
        m_state = State::Body;
    return true;
}

bool HttpResponseReader::ChunkSize(const QByteArray& line)
{
    // The size in hex, perhaps with extensions after a ';'.
    const qsizetype extension = line.indexOf(';');
    const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
    if (digits.isEmpty())
        return Bad("a bad chunk size");
    // "1a" gives 1 * 16 + 10 = 26. The limit is tested after each digit, so size cannot overflow
    // however many digits the line holds.
    qint64 size = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return Bad("a bad chunk size");
        size = size * 16 + digit;
        if (size > m_nMaxBytes)
            return Fail(TooLarge(m_nMaxBytes));
    }
    // Size 0 marks the end of the data; trailer lines may follow until a blank one. They get 64 KB
    // and 100 lines of their own, but still count towards the bytes received.
    if (size == 0) {
        m_nHeadBytes = 0;
        m_nHeadLines = 0;
        m_state = State::Trailers;
        return true;
    }
    m_nLeft = size;
    m_state = State::ChunkData;
    return true;
}

bool HttpResponseReader::Content(const char* data, qint64 size)
{
    if (!m_bKeep)
        return true;
    if (!m_pGzip) {
        m_body.append(data, size);
        return true;
    }
    switch (m_pGzip->Write(data, size, m_body)) {
    case GzipDecoder::Outcome::Ok:
        return true;
    case GzipDecoder::Outcome::TooLarge:
        return Fail(TooLarge(m_nMaxBytes));
    case GzipDecoder::Outcome::Damaged:
        break;
    }
    return Fail(QStringLiteral("the page's compressed bytes cannot be unpacked: they are damaged, or unpack to far "
                               "more than a page"));
}

// Reached from a satisfied length, the trailers' blank line, Close, or straight from HeadEnd when
// there is no body. A gzip page can be framed completely and still stop short, so the decoder is
// asked before Done.
bool HttpResponseReader::Finish()
{
    if (m_pGzip && m_pGzip->Finish() != GzipDecoder::Outcome::Ok)
        return Fail(QStringLiteral("the page's compressed bytes cannot be unpacked: they are damaged, or unpack to far "
                                   "more than a page"));
    m_pGzip.reset();
    m_state = State::Done;
    return true;
}
