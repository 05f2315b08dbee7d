#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A web server on the loopback address for the fetch tests. Each path gets
// a canned answer; the special ones are a page that never finishes, answers
// that never end (a page, an error, a head, a line, chunks), one that comes
// a byte at a time, a connection closed unanswered and chains of
// redirects. Given a certificate it speaks TLS.
class LocalWebServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit LocalWebServer(const QHostAddress& address = QHostAddress::LocalHost);

    // Answers over TLS from now on, as the holder of certificate.
    void Secure(const QSslCertificate& certificate, const QSslKey& key);

    // path is answered with the body, as contentType.
    void Serve(const QByteArray& path, const QByteArray& contentType, const QByteArray& body,
               const QByteArray& headers = {});
    // path is answered with these bytes, as they are, and the connection closed.
    void ServeRaw(const QByteArray& path, const QByteArray& answer);
    QUrl Url(const QByteArray& path) const;
    // The head of the last request.
    const QByteArray& LastRequest() const { return m_lastRequest; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    void Answer(QTcpSocket* socket, const QByteArray& path);
    void Endless(QTcpSocket* socket, const QByteArray& filler);

    QHash<QByteArray, QByteArray> m_answers;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QByteArray m_lastRequest;
};
