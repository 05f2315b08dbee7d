/*
 * Fetches one web page with a GET over a TCP or TLS socket and follows redirects, all under one
 * deadline. Start resets the state and calls Request, which opens a socket with a new
 * HttpResponseReader; OnConnected sends the request, and OnReadyRead feeds the reader until
 * OnAnswer keeps the page or calls Request for the next address. Success and failure both pass
 * through End, which sets m_bDone and emits Finished. m_pSocket is null while nothing is open, and
 * the slots that read or end a connection test it first. Fetch waits for the same course in an
 * event loop of its own.
 */
#include "net/PageFetch.h"

#include "net/HttpResponseReader.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

bool IsWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString Seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

constexpr qint64 kReadStep = 64 << 10;

// The host as the Host field names it: a port only when it is not the
// scheme's own, an IPv6 address in brackets.
QByteArray HostField(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyEncoded);
    QByteArray field = host.contains(u':') ? '[' + host.toLatin1() + ']' : host.toLatin1();
    const int port = url.port();
    if (port != -1 && port != (url.scheme() == QLatin1String("https") ? 443 : 80))
        field += ':' + QByteArray::number(port);
    return field;
}

// What a server says a status means, fit to be shown.
QString ReasonText(const QByteArray& reason)
{
    QString text = QString::fromLatin1(reason.left(200));
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return text.simplified();
}

} // namespace

PageFetch::PageFetch(int timeoutMs, qint64 maxBytes, QObject* parent)
    : QObject(parent), m_nTimeoutMs(timeoutMs), m_nMaxBytes(maxBytes)
{
    m_deadline.setSingleShot(true);
    // The fetch and the reading after it share one deadline, kept to the millisecond.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] { Fail(Late()); });
    // The hook is asked ten times a second even when no bytes come, so a fetch can be stopped
    // while it still waits for a connection. A hook that returns false ends the fetch.
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (m_progress && !m_progress(Received(), m_pAnswer ? m_pAnswer->Total() : -1))
            Fail(QStringLiteral("stopped"));
    });
}

PageFetch::~PageFetch()
{
    DropSocket();
}

bool PageFetch::LooksLikeAddress(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(text.trimmed()).hasMatch();
}

QUrl PageFetch::ParseAddress(const QString& text, QString* why)
{
    const QString trimmed = text.trimmed();
    // A bare "example.com/page" typed by hand means the web page.
    const QUrl url = LooksLikeAddress(trimmed) ? QUrl(trimmed) : QUrl::fromUserInput(trimmed);
    QString problem;
    if (trimmed.isEmpty())
        problem = QStringLiteral("no address given");
    else if (!url.isValid() || url.host().isEmpty())
        problem = QStringLiteral("not a web address");
    else if (!IsWebScheme(url.scheme()))
        problem = QStringLiteral("only http and https addresses can be imported");
    if (why)
        *why = problem;
    return problem.isEmpty() ? url : QUrl();
}

bool PageFetch::RedirectAllowed(const QUrl& from, const QUrl& to)
{
    if (!to.isValid() || !IsWebScheme(to.scheme()))
        return false;
    // What came over a secure connection is never handed on in the clear.
    return from.scheme() != QLatin1String("https") || to.scheme() == QLatin1String("https");
}

QString PageFetch::CharsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray parameter = part.trimmed();
        if (!parameter.toLower().startsWith("charset="))
            continue;
        QByteArray value = parameter.mid(8).trimmed();
        // The size test keeps a single quote mark from counting as both ends. Charset="UTF-8"
        // gives utf-8.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return QString::fromLatin1(value).toLower();
    }
    return {};
}

void PageFetch::Start(const QUrl& url, ProgressHook progress)
{
    m_progress = std::move(progress);
    m_url = url;
    m_nRedirects = 0;
    m_body.clear();
    m_strCharset.clear();
    m_strError.clear();
    // Must be false before anything below can fail, since Fail does nothing while m_bDone is set.
    m_bDone = false;
    DropSocket();
    if (!url.isValid() || !IsWebScheme(url.scheme())) {
        Fail(QStringLiteral("only http and https addresses can be imported"));
        return;
    }
    // Two clocks with the same span: m_deadline fires from the event loop when nothing arrives,
    // while m_due is read inside OnReadyRead's loop, which keeps the event loop waiting. Redirects
    // restart neither.
    m_due = QDeadlineTimer(m_nTimeoutMs, Qt::PreciseTimer);
    m_deadline.start(m_nTimeoutMs);
    if (m_progress)
        m_poll.start();
    Request(url);
}

bool PageFetch::Fetch(const QUrl& url, ProgressHook progress)
{
    QEventLoop loop;
    connect(this, &PageFetch::Finished, &loop, &QEventLoop::quit);
    Start(url, std::move(progress));
    // Start may already have failed and emitted Finished, for a scheme it does not take. A quit
    // before exec has no effect, so the loop would then wait for a signal that has gone by.
    if (!m_bDone)
        loop.exec();
    return Succeeded();
}

void PageFetch::Request(const QUrl& url)
{
    m_url = url;
    m_pAnswer = std::make_unique<HttpResponseReader>(m_nMaxBytes);
    m_bConnected = false;
    const bool secure = url.scheme() == QLatin1String("https");
    QSslSocket* secureSocket = secure ? new QSslSocket(this) : nullptr;
    m_pSocket = secure ? secureSocket : new QTcpSocket(this);
    // Read a piece at a time: what the server sends beyond waits in the
    // system's buffers, not in ours.
    m_pSocket->setReadBufferSize(kReadStep * 4);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &PageFetch::OnReadyRead);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &PageFetch::OnClosed);
    connect(m_pSocket, &QTcpSocket::errorOccurred, this, &PageFetch::OnSocketError);
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure) {
        if (!m_caCertificates.isEmpty()) {
            QSslConfiguration config = secureSocket->sslConfiguration();
            config.setCaCertificates(m_caCertificates);
            secureSocket->setSslConfiguration(config);
        }
        // The certificate is checked against the host, as the system's
        // authorities vouch for it; an error ends the fetch.
        connect(secureSocket, &QSslSocket::encrypted, this, &PageFetch::OnConnected);
        secureSocket->connectToHostEncrypted(url.host(), port);
    } else {
        connect(m_pSocket, &QTcpSocket::connected, this, &PageFetch::OnConnected);
        m_pSocket->connectToHost(url.host(), port);
    }
}

// Runs at encrypted for https and at connected for http, so a secure request is not written before
// the handshake is over.
void PageFetch::OnConnected()
{
    m_bConnected = true;
    QByteArray target = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    // An address with no path leaves nothing or just the query, as in "?q=1"; the request line
    // needs "/?q=1".
    if (!target.startsWith('/'))
        target.prepend('/');
    // Connection: close asks the server to end the connection after its answer, which is also what
    // ends a page sent without a length. gzip is the packing HttpResponseReader can undo.
    m_pSocket->write("GET " + target + " HTTP/1.1\r\n"
                     "Host: " + HostField(m_url) + "\r\n"
                     "User-Agent: Tarvel\r\n"
                     "Accept: text/html, application/ld+json, application/json, text/plain, */*;q=0.5\r\n"
                     "Accept-Encoding: gzip\r\n"
                     "Connection: close\r\n\r\n");
}

void PageFetch::OnReadyRead()
{
    char buffer[kReadStep];
    while (m_pSocket && !m_bDone) {
        // Checked on every read: a server that never pauses starves no timer.
        if (m_due.hasExpired()) {
            Fail(Late());
            return;
        }
        const qint64 read = m_pSocket->read(buffer, sizeof buffer);
        if (read <= 0)
            break;
        if (!m_pAnswer->Feed(buffer, read)) {
            Fail(m_pAnswer->Error());
            return;
        }
        // OnAnswer may have put the socket of a redirect into m_pSocket already, so the loop must
        // not go round again with it.
        if (m_pAnswer->Done()) {
            OnAnswer();
            return;
        }
    }
    if (m_pSocket && m_progress && !m_progress(Received(), m_pAnswer->Total()))
        Fail(QStringLiteral("stopped"));
}

void PageFetch::OnClosed()
{
    if (!m_pSocket)
        return;
    // What came before the end is read first.
    OnReadyRead();
    if (!m_pSocket || m_bDone)
        return;
    // The reader's Close decides whether the end is in order: a page sent without a length is
    // complete now, one still short of its Content-Length is not.
    if (!m_bConnected)
        Fail(QStringLiteral("no connection: %1").arg(m_pSocket->errorString()));
    else if (!m_pAnswer->Close())
        Fail(m_pAnswer->Error());
    else
        OnAnswer();
}

void PageFetch::OnSocketError()
{
    if (!m_pSocket)
        return;
    // The server's ordinary close is reported as an error as well; it may be the proper end of a
    // page, so OnClosed judges it.
    if (m_pSocket->error() == QAbstractSocket::RemoteHostClosedError) {
        OnClosed();
        return;
    }
    Fail(m_bConnected ? QStringLiteral("connection lost: %1").arg(m_pSocket->errorString())
                      : QStringLiteral("no connection: %1").arg(m_pSocket->errorString()));
}

void PageFetch::OnAnswer()
{
    DropSocket();
    const int status = m_pAnswer->Status();
    // Taken as sent: a relative target is resolved against this page.
    const QUrl location = QUrl::fromEncoded(m_pAnswer->Header("Location"));
    // A 3xx without a Location, as a 304 may be, falls through to the status failure below. A
    // relative "/new" takes its scheme and host from m_url.
    if (status >= 300 && status < 400 && !location.isEmpty()) {
        const QUrl target = m_url.resolved(location);
        if (++m_nRedirects > kMaxRedirects)
            Fail(QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
        else if (!RedirectAllowed(m_url, target))
            Fail(QStringLiteral("refused redirect from %1 to %2").arg(m_url.toDisplayString(), target.toDisplayString()));
        else if (m_due.hasExpired())
            Fail(Late());
        else
            Request(target);
        return;
    }
    if (status >= 300) {
        const QString reason = ReasonText(m_pAnswer->Reason());
        Fail(QStringLiteral("HTTP status %1%2").arg(status).arg(reason.isEmpty() ? QString() : u' ' + reason));
        return;
    }
    m_body = m_pAnswer->TakeBody();
    m_strCharset = CharsetOf(m_pAnswer->Header("Content-Type"));
    m_pAnswer.reset();
    End();
}

void PageFetch::DropSocket()
{
    if (QTcpSocket* socket = m_pSocket) {
        // The pointer is cleared and the signals are cut off before abort, which can emit
        // disconnected and would otherwise bring OnClosed in while the socket is being dropped.
        m_pSocket = nullptr;
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        // Perhaps in one of its own signals now.
        socket->deleteLater();
    }
}

QString PageFetch::Late() const
{
    return QStringLiteral("no complete answer within %1 s").arg(Seconds(m_nTimeoutMs));
}

// Counts unpacked bytes, in line with Total(), which stays -1 for a gzip page. Bodies of redirects
// and errors are not kept and count as 0.
qint64 PageFetch::Received() const
{
    return m_pAnswer ? m_pAnswer->Body().size() : m_body.size();
}

void PageFetch::Fail(const QString& why)
{
    if (m_bDone)
        return;
    // why may refer to the reader's own error text, so it is copied before m_pAnswer is reset. The
    // test above keeps the first failure when another follows.
    m_strError = why;
    m_body.clear();
    DropSocket();
    m_pAnswer.reset();
    End();
}

void PageFetch::End()
{
    m_deadline.stop();
    m_poll.stop();
    // Set before the signal, so that a receiver of Finished already finds the fetch done and a
    // later Fail has no effect.
    m_bDone = true;
    emit Finished();
}
