/*
 * Answers requests from within the test program, with canned bytes or with streams that try a
 * reader's limits. A connection's bytes gather in a property of its socket until the head is
 * complete; then Answer picks the reply by the request's path. Paths built in here are looked at
 * before those registered through Serve and ServeRaw. Endless streams are refilled as the socket
 * writes, so a slow reader doesn't make the queue grow.
 */
#include "LocalWebServer.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Each field in headers must bring its own line end, as Content-Length follows straight after. The
// length is counted from body, so a packed body gets its packed size.
QByteArray Response(const QByteArray& status, const QByteArray& headers, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

// A stream is cut off here even when the reader never hangs up.
constexpr qint64 kMaxStream = qint64(256) << 20;

struct Stream
{
    QByteArray head;
    QByteArray filler;  // sent again and again after the head
};

// Built at the first call and kept, so Answer can hold a reference into it. The fillers repeat
// without a seam: whole header lines, whole chunks, or bare x's inside one unfinished line or
// page.
const QHash<QByteArray, Stream>& Streams()
{
    static const QHash<QByteArray, Stream> streams{
        {"/endless", {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n", QByteArray(256 << 10, 'x')}},
        {"/endless-error",
         {"HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n",
          QByteArray(256 << 10, 'x')}},
        {"/endless-headers", {"HTTP/1.1 200 OK\r\n", QByteArray("X-Filler: 1\r\n").repeated(20000)}},
        {"/endless-long-headers",
         {"HTTP/1.1 200 OK\r\n", ("X-Filler: " + QByteArray(1000, 'x') + "\r\n").repeated(256)}},
        {"/header-without-end", {"HTTP/1.1 200 OK\r\nX-Filler: ", QByteArray(256 << 10, 'x')}},
        {"/status-without-end", {"HTTP/1.1 200 ", QByteArray(256 << 10, 'x')}},
        {"/endless-chunks",
         {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n",
          ("1000\r\n" + QByteArray(0x1000, 'x') + "\r\n").repeated(64)}},
    };
    return streams;
}

} // namespace

// No port is given, so the system picks a free one and several servers can run side by side; Url
// tells which it is.
LocalWebServer::LocalWebServer(const QHostAddress& address)
{
    listen(address);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // A head may come in several reads, so it is put together in the property and searched
            // again each time. The answered flag keeps later bytes from starting a second answer.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (socket->property("answered").toBool())
                    return;
                QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (!request.contains("\r\n\r\n"))
                    return;
                socket->setProperty("answered", true);
                m_lastRequest = request.left(request.indexOf("\r\n\r\n") + 4);
                // The second word of the request line is the target: GET /page HTTP/1.1 gives
                // /page. A query stays part of it.
                Answer(socket, request.split(' ').value(1));
            });
        }
    });
}

void LocalWebServer::Secure(const QSslCertificate& certificate, const QSslKey& key)
{
    m_certificate = certificate;
    m_key = key;
}

// Plain connections go the base class's way. For TLS the socket has to be made here, with
// certificate and key set before the handshake starts.
void LocalWebServer::incomingConnection(qintptr handle)
{
    if (m_certificate.isNull()) {
        QTcpServer::incomingConnection(handle);
        return;
    }
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(handle);
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    // A client that refuses the certificate hangs up in the handshake.
    connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    // Queued like a plain connection, so the constructor's handlers serve both kinds.
    addPendingConnection(socket);
    socket->startServerEncryption();
}

void LocalWebServer::Serve(const QByteArray& path, const QByteArray& contentType, const QByteArray& body,
                           const QByteArray& headers)
{
    m_answers.insert(path, Response("200 OK", "Content-Type: " + contentType + "\r\n" + headers, body));
}

void LocalWebServer::ServeRaw(const QByteArray& path, const QByteArray& answer)
{
    m_answers.insert(path, answer);
}

QUrl LocalWebServer::Url(const QByteArray& path) const
{
    // An IPv6 address holds colons itself, so it needs brackets to keep the port apart.
    const QString host = serverAddress().protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(serverAddress().toString())
                             : serverAddress().toString();
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(m_certificate.isNull() ? "http" : "https", host)
                    .arg(serverPort())
                    .arg(QString::fromLatin1(path)));
}

void LocalWebServer::Answer(QTcpSocket* socket, const QByteArray& path)
{
    if (path.startsWith("/redirect/")) {
        // /redirect/N sends the reader through N redirects to /page.
        const int left = path.mid(10).toInt();
        // From /redirect/3 the way is /redirect/2, /redirect/1, /page: three redirects. An odd N
        // gives a bare path, an even one a full address.
        const QByteArray next = left > 1 ? "/redirect/" + QByteArray::number(left - 1) : QByteArray("/page");
        // Relative and absolute targets both.
        const QByteArray location = left % 2 ? next : Url(next).toEncoded();
        socket->write(Response("302 Found", "Location: " + location + "\r\n", {}));
    } else if (path == "/slow") {
        // The headers and a little of the page, then nothing more.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\nMMMMM");
    } else if (path == "/trickle") {
        // A head that never ends, a byte now and then: no limit is reached
        // before the deadline.
        socket->write("HTTP/1.1 200 OK\r\nX-Filler: ");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write("x");
        });
        timer->start(20);
    } else if (path == "/hang-up") {
        socket->disconnectFromHost();
    } else if (Streams().contains(path)) {
        const Stream& stream = Streams()[path];
        socket->write(stream.head);
        // Each write that goes out asks for the next filler; the direct call after this starts the
        // round.
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, filler = stream.filler] {
            Endless(socket, filler);
        });
        Endless(socket, stream.filler);
    } else if (m_answers.contains(path)) {
        socket->write(m_answers.value(path));
        socket->disconnectFromHost();
    } else {
        socket->write(Response("404 Not Found", "Content-Type: text/html\r\n", "<html>gone</html>"));
        socket->disconnectFromHost();
    }
}

// Queues one more filler unless a whole one is still waiting, so less than two lie in the socket
// at a time. Tests that measure this process's memory rely on that.
void LocalWebServer::Endless(QTcpSocket* socket, const QByteArray& filler)
{
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() >= filler.size())
        return;
    // The count covers fillers, not the head. With 256 KB fillers the 1024th brings it to exactly
    // 256 MB and still goes out; the 1025th closes the connection instead.
    const qint64 sent = socket->property("sent").toLongLong() + filler.size();
    socket->setProperty("sent", sent);
    if (sent > kMaxStream)
        socket->disconnectFromHost();
    else
        socket->write(filler);
}
