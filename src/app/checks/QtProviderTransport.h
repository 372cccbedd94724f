#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <map>
#include <memory>

#include "app/checks/ProviderTransport.h"

class QNetworkReply;

namespace taluvar::ProviderDiagnostics {

// Provider requests over Qt's network stack, each with its own transfer
// timeout. HTTP error statuses are answers with their bodies; only a
// transfer that broke off is an error. Requests that carry a key follow no
// redirect. Main thread only; dropping the transport aborts what is in flight.
class QtProviderTransport final : public ProviderTransport {
  public:
    QtProviderTransport();
    ~QtProviderTransport() override;
    QtProviderTransport(const QtProviderTransport&) = delete;
    QtProviderTransport& operator=(const QtProviderTransport&) = delete;

    void send(HttpRequest request, std::function<void(HttpOutcome)> done) override;

  private:
    void finished(QNetworkReply* reply);
    // Later from the event loop; dropped when the transport is gone by then.
    void deliver(std::function<void(HttpOutcome)> done, HttpOutcome outcome);

    QObject m_context;
    QNetworkAccessManager m_manager;
    std::map<QNetworkReply*, std::function<void(HttpOutcome)>> m_pending;
};

}  // namespace taluvar::ProviderDiagnostics
