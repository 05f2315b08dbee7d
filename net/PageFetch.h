#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class HttpResponseReader;
class QTcpSocket;

// One web page read into memory: only the address asked for and the
// redirects it answers with, never anything the page refers to. Redirects
// are followed a few times and never from https to http; the whole fetch
// has a deadline and a size limit, which the unwanted answers of redirects
// and errors are held to as well. It speaks HTTP/1.1 itself, one GET per
// connection, so that every byte a server sends is read on this thread,
// within the limits and the deadline, and nothing outlives a stop.
class PageFetch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000;
    static constexpr qint64 kMaxBytes = qint64(20) << 20;
    static constexpr int kMaxRedirects = 5;

    // Told how far the fetch got (total -1 when the server does not say);
    // false stops it.
    using ProgressHook = std::function<bool(qint64 received, qint64 total)>;

    explicit PageFetch(int timeoutMs = kTimeoutMs, qint64 maxBytes = kMaxBytes, QObject* parent = nullptr);
    ~PageFetch() override;

    // The address typed or dropped by the user, or given on the command
    // line, as a URL; empty with why set when it is no http or https address.
    static QUrl ParseAddress(const QString& text, QString* why);
    // True when text names a web address rather than a file (a scheme
    // followed by "://"), whatever the scheme.
    static bool LooksLikeAddress(const QString& text);
    // Whether a page at from may send the reader on to to.
    static bool RedirectAllowed(const QUrl& from, const QUrl& to);
    // The charset parameter of a Content-Type value (empty: none).
    static QString CharsetOf(const QByteArray& contentType);

    // The authorities a secure site's certificate must come from; empty,
    // as it is unless set, the system's own.
    void SetCaCertificates(const QList<QSslCertificate>& certificates) { m_caCertificates = certificates; }

    // Starts reading url; Finished comes once it has ended either way.
    void Start(const QUrl& url, ProgressHook progress = {});
    // Reads url in a local event loop; true when the page was read.
    bool Fetch(const QUrl& url, ProgressHook progress = {});

    bool Succeeded() const { return m_bDone && m_strError.isEmpty(); }
    // Why the fetch failed.
    const QString& Error() const { return m_strError; }
    const QByteArray& Body() const { return m_body; }
    // The charset the server named for the page, if any.
    const QString& Charset() const { return m_strCharset; }
    // Where the page was read from in the end, after the redirects.
    const QUrl& FinalUrl() const { return m_url; }

signals:
    void Finished();

private:
    void Request(const QUrl& url);
    void OnConnected();
    void OnReadyRead();
    void OnClosed();
    void OnSocketError();
    void OnAnswer();
    void DropSocket();
    void Fail(const QString& why);
    void End();
    QString Late() const;
    qint64 Received() const;

    int m_nTimeoutMs;
    qint64 m_nMaxBytes;
    QList<QSslCertificate> m_caCertificates;
    QTcpSocket* m_pSocket = nullptr;
    std::unique_ptr<HttpResponseReader> m_pAnswer;
    bool m_bConnected = false;
    QDeadlineTimer m_due;
    // Ends the fetch at its deadline, whatever the server is doing then.
    QTimer m_deadline;
    // Asks the progress hook while the server is silent, so a stop is heard.
    QTimer m_poll;
    ProgressHook m_progress;
    QUrl m_url;
    int m_nRedirects = 0;
    QByteArray m_body;
    QString m_strCharset;
    QString m_strError;
    bool m_bDone = false;
};
