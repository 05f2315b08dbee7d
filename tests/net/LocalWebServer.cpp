#include "LocalWebServer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

QByteArray Response(const QByteArray& status, const QByteArray& headers, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

LocalWebServer::LocalWebServer()
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (socket->property("answered").toBool())
                    return;
                QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (!request.contains("\r\n\r\n"))
                    return;
                socket->setProperty("answered", true);
                Answer(socket, request.split(' ').value(1));
            });
        }
    });
}

void LocalWebServer::Serve(const QByteArray& path, const QByteArray& contentType, const QByteArray& body,
                           const QByteArray& headers)
{
    m_answers.insert(path, Response("200 OK", "Content-Type: " + contentType + "\r\n" + headers, body));
}

QUrl LocalWebServer::Url(const QByteArray& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path)));
}

void LocalWebServer::Answer(QTcpSocket* socket, const QByteArray& path)
{
    if (path.startsWith("/redirect/")) {
        // /redirect/N sends the reader through N redirects to /page.
        const int left = path.mid(10).toInt();
        const QByteArray next = left > 1 ? "/redirect/" + QByteArray::number(left - 1) : QByteArray("/page");
        // Relative and absolute targets both.
        const QByteArray location = left % 2 ? next : Url(next).toEncoded();
        socket->write(Response("302 Found", "Location: " + location + "\r\n", {}));
    } else if (path == "/slow") {
        // The headers and a little of the page, then nothing more.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\nMMMMM");
    } else if (path == "/endless" || path == "/endless-error") {
        socket->write(path == "/endless" ? "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n"
                                         : "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\n"
                                           "Connection: close\r\n\r\n");
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { Endless(socket); });
        Endless(socket);
    } else if (m_answers.contains(path)) {
        socket->write(m_answers.value(path));
        socket->disconnectFromHost();
    } else {
        socket->write(Response("404 Not Found", "Content-Type: text/html\r\n", "<html>gone</html>"));
        socket->disconnectFromHost();
    }
}

void LocalWebServer::Endless(QTcpSocket* socket)
{
    static const QByteArray chunk(256 << 10, 'x');
    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < chunk.size())
        socket->write(chunk);
}
