#include "app/checks/QtProviderTransport.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

#include "core/text/TextCatalog.h"

namespace taluvar::ProviderDiagnostics {

namespace {

QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

ListError networkError(QNetworkReply::NetworkError code, std::string description) {
    return ListError{std::string(ListError::networkDomain), static_cast<int>(code), std::move(description)};
}

// Errors of the connection itself, as opposed to an HTTP status Qt also
// reports as an error: the transfer broke off, and what came is no answer.
bool transferBroke(QNetworkReply::NetworkError code) {
    const int number = static_cast<int>(code);
    return (number >= 1 && number <= 99) || (number >= 101 && number <= 199);
}

}  // namespace

QtProviderTransport::QtProviderTransport() {
    // Redirects are decided per request.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QtProviderTransport::~QtProviderTransport() {
    std::map<QNetworkReply*, std::function<void(HttpOutcome)>> pending;
    pending.swap(m_pending);
    for (auto& [reply, done] : pending) {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        delete reply;
    }
}

void QtProviderTransport::send(HttpRequest request, std::function<void(HttpOutcome)> done) {
    Q_ASSERT_X(QThread::currentThread() == m_context.thread(), "QtProviderTransport::send",
               "provider requests are sent from the thread that owns the transport");
    const QUrl url(QString::fromStdString(request.url), QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        // Only web addresses: a local file or a data URL is no provider.
        deliver(std::move(done), networkError(QNetworkReply::ProtocolUnknownError,
                                              L("Only http and https addresses can be checked.")));
        return;
    }
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.carriesKey ? QNetworkRequest::ManualRedirectPolicy
                                                   : QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(bytes(name), bytes(value));

    QNetworkReply* reply = request.method == HttpRequest::Method::post
                               ? m_manager.post(networkRequest, bytes(request.body))
                               : m_manager.get(networkRequest);
    m_pending.emplace(reply, std::move(done));
    QObject::connect(reply, &QNetworkReply::finished, &m_context, [this, reply] { finished(reply); });
}

void QtProviderTransport::finished(QNetworkReply* reply) {
    auto it = m_pending.find(reply);
    if (it == m_pending.end()) return;
    std::function<void(HttpOutcome)> done = std::move(it->second);
    m_pending.erase(it);
    reply->deleteLater();

    const QNetworkReply::NetworkError code = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    HttpOutcome outcome;
    if (code == QNetworkReply::OperationCanceledError || code == QNetworkReply::TimeoutError) {
        // Nothing else cancels a request of ours: its transfer timeout ran out.
        outcome = networkError(code, L("The request timed out."));
    } else if (transferBroke(code) || (code != QNetworkReply::NoError && !status.isValid())) {
        outcome = networkError(code, reply->errorString().toStdString());
    } else {
        const QByteArray body = reply->readAll();
        outcome = HttpAnswer{status.isValid() ? status.toInt() : 0, body.toStdString()};
    }
    deliver(std::move(done), std::move(outcome));
}

void QtProviderTransport::deliver(std::function<void(HttpOutcome)> done, HttpOutcome outcome) {
    QMetaObject::invokeMethod(
        &m_context,
        [done = std::move(done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); },
        Qt::QueuedConnection);
}

}  // namespace taluvar::ProviderDiagnostics
