#include "client/brain/BrainSocket.h"

#include "client/brain/PlainWebSocket.h"
#include "client/brain/TlsWebSocket.h"

namespace taluvar {

std::unique_ptr<BrainSocket> BrainSocket::make(const QUrl& url, qint64 maxMessageBytes) {
    if (url.scheme().compare(QLatin1String("ws"), Qt::CaseInsensitive) == 0)
        return std::make_unique<PlainWebSocket>(maxMessageBytes);
    return std::make_unique<TlsWebSocket>(maxMessageBytes);
}

}  // namespace taluvar
