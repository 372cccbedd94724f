#include "client/session/BrainConnectionLink.h"

#include <QString>

namespace taluvar {

BrainConnectionLink::BrainConnectionLink(const std::string& url)
    : m_connection(QUrl(QString::fromStdString(url))) {}

void BrainConnectionLink::connect() {
    // The callbacks are read at delivery and copied first, so the session may
    // replace or clear them at any time, from inside one of them too.
    m_connection.onEvent = [this](const Envelope& e) {
        if (auto call = onEvent) call(e);
    };
    m_connection.onMedia = [this](const MediaFrame& f) {
        if (auto call = onMedia) call(f);
    };
    m_connection.onOpen = [this] {
        if (auto call = onOpen) call();
    };
    m_connection.onClose = [this](const std::string& reason) {
        if (auto call = onClose) call(reason);
    };
    m_connection.connect();
}

}  // namespace taluvar
