#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A web server on the loopback address for the fetch tests. Each path gets
// a canned answer; the special ones are a page that never finishes, a body
// that never ends (of a page, or of an error) and chains of redirects.
class LocalWebServer : public QTcpServer
{
    Q_OBJECT
public:
    LocalWebServer();

    // path is answered with the body, as contentType.
    void Serve(const QByteArray& path, const QByteArray& contentType, const QByteArray& body,
               const QByteArray& headers = {});
    QUrl Url(const QByteArray& path) const;

private:
    void Answer(QTcpSocket* socket, const QByteArray& path);
    void Endless(QTcpSocket* socket);

    QHash<QByteArray, QByteArray> m_answers;
};
