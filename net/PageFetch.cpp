#include "net/PageFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {

bool IsWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString Seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

} // namespace

PageFetch::PageFetch(int timeoutMs, qint64 maxBytes, QObject* parent)
    : QObject(parent), m_nTimeoutMs(timeoutMs), m_nMaxBytes(maxBytes),
      m_pManager(std::make_unique<QNetworkAccessManager>())
{
    m_deadline.setSingleShot(true);
    // The fetch and the reading after it share one deadline, kept to the millisecond.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("no complete answer within %1 s").arg(Seconds(m_nTimeoutMs))); });
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (m_progress && !m_progress(m_body.size(), m_nTotal))
            Fail(QStringLiteral("stopped"));
    });
}

PageFetch::~PageFetch()
{
    if (m_pReply) {
        disconnect(m_pReply, nullptr, this, nullptr);
        m_pReply->abort();
    }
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
    m_bDone = false;
    if (!url.isValid() || !IsWebScheme(url.scheme())) {
        Fail(QStringLiteral("only http and https addresses can be imported"));
        return;
    }
    m_nTotal = -1;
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
    if (!m_bDone)
        loop.exec();
    return Succeeded();
}

void PageFetch::Request(const QUrl& url)
{
    m_url = url;
    m_nDiscarded = 0;
    QNetworkRequest request(url);
    // Redirects are checked here, one by one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Tarvel"));
    request.setRawHeader("Accept", "text/html, application/ld+json, application/json, text/plain, */*;q=0.5");
    m_pReply = m_pManager->get(request);
    connect(m_pReply, &QNetworkReply::readyRead, this, &PageFetch::OnReadyRead);
    connect(m_pReply, &QNetworkReply::finished, this, &PageFetch::OnFinished);
}

void PageFetch::OnReadyRead()
{
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) {
        // The body of a redirect or an error page is not wanted, nor one
        // larger than a page may be.
        m_nDiscarded += m_pReply->skip(m_pReply->bytesAvailable());
        if (m_nDiscarded > m_nMaxBytes)
            Fail(TooLarge());
        return;
    }
    const QVariant length = m_pReply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = length.isValid() ? length.toLongLong() : -1;
    m_nTotal = total;
    if (total > m_nMaxBytes || m_body.size() + m_pReply->bytesAvailable() > m_nMaxBytes) {
        Fail(TooLarge());
        return;
    }
    m_body += m_pReply->readAll();
    if (m_progress && !m_progress(m_body.size(), total))
        Fail(QStringLiteral("stopped"));
}

void PageFetch::OnFinished()
{
    QNetworkReply* reply = m_pReply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Taken as sent: a relative target is resolved against this page.
    const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
    if (status >= 300 && status < 400 && !location.isEmpty()) {
        m_pReply = nullptr;
        reply->deleteLater();
        const QUrl target = m_url.resolved(location);
        if (++m_nRedirects > kMaxRedirects)
            Fail(QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
        else if (!RedirectAllowed(m_url, target))
            Fail(QStringLiteral("refused redirect from %1 to %2").arg(m_url.toDisplayString(), target.toDisplayString()));
        else
            Request(target);
        return;
    }
    if (status >= 300) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        Fail(QStringLiteral("HTTP status %1%2").arg(status).arg(reason.isEmpty() ? QString() : u' ' + reason));
        return;
    }
    if (reply->error() == QNetworkReply::UnknownContentError && reply->errorString().trimmed().endsWith(u':')) {
        // What Qt says of compressed bytes it refuses to unpack names no cause.
        Fail(QStringLiteral("the page's compressed bytes cannot be unpacked: they are damaged, or unpack to far more "
                            "than a page"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Fail(status ? QStringLiteral("connection lost: %1").arg(reply->errorString())
                    : QStringLiteral("no connection: %1").arg(reply->errorString()));
        return;
    }
    OnReadyRead();
    if (m_bDone)
        return;
    m_strCharset = CharsetOf(reply->rawHeader("Content-Type"));
    m_pReply = nullptr;
    reply->deleteLater();
    End();
}

QString PageFetch::TooLarge() const
{
    return QStringLiteral("page larger than %1 MB").arg(m_nMaxBytes / double(1 << 20), 0, 'g', 3);
}

void PageFetch::Fail(const QString& why)
{
    if (m_bDone)
        return;
    m_strError = why;
    m_body.clear();
    if (QNetworkReply* reply = m_pReply) {
        m_pReply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    End();
}

void PageFetch::End()
{
    m_deadline.stop();
    m_poll.stop();
    m_bDone = true;
    emit Finished();
}
