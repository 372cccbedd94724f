#include "app/checks/ProviderURLs.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <algorithm>

#include "core/text/Whitespace.h"

namespace taluvar::ProviderDiagnostics {

namespace {

std::optional<QUrl> parsed(std::string_view text) {
    QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return url;
}

std::string trimmedSlashes(std::string text) {
    const size_t begin = text.find_first_not_of('/');
    if (begin == std::string::npos) return {};
    const size_t end = text.find_last_not_of('/');
    return text.substr(begin, end - begin + 1);
}

void appendOnce(std::vector<std::string>& list, const std::string& url) {
    if (std::find(list.begin(), list.end(), url) == list.end()) list.push_back(url);
}

}  // namespace

bool makesURL(std::string_view text) {
    return parsed(text).has_value();
}

std::string hostOrText(std::string_view url) {
    if (auto parsedURL = parsed(url)) return parsedURL->host().toStdString();
    return std::string(url);
}

std::optional<std::string> withPath(std::string_view url, std::string_view path) {
    std::optional<QUrl> parsedURL = parsed(url);
    if (!parsedURL) return std::nullopt;
    parsedURL->setPath(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    if (!parsedURL->isValid()) return std::nullopt;
    return parsedURL->toString(QUrl::FullyEncoded).toStdString();
}

bool isThisComputer(std::string_view host) {
    const QString text = QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()));
    if (text.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    return address.setAddress(text) && address.isLoopback();
}

std::optional<std::string> cleartextRemoteHost(std::string_view url) {
    std::optional<QUrl> parsedURL = parsed(url);
    if (!parsedURL || parsedURL->scheme() != QStringLiteral("http")) return std::nullopt;
    std::string host = parsedURL->host().toStdString();
    if (isThisComputer(host)) return std::nullopt;
    return host;
}

std::string cleanedModel(std::string_view model, const BrainLaunch::Provider& provider) {
    std::string trimmed = trimmedWhitespace(model);
    return trimmed.empty() ? provider.defaultModel : trimmed;
}

std::string cleanedBaseURL(std::string_view baseURL, const BrainLaunch::Provider& provider) {
    std::string trimmed = trimmedSlashes(trimmedWhitespace(baseURL));
    return trimmed.empty() ? provider.defaultBaseURL : trimmed;
}

std::vector<std::string> candidateEndpoints(const BrainLaunch::Provider& provider,
                                            std::string_view initialBaseURL,
                                            const std::optional<std::string>& apiKey) {
    std::vector<std::string> endpoints{std::string(initialBaseURL)};
    if (provider.vendor == "qwen" && apiKey && apiKey->starts_with(qwenCodingPlanKeyPrefix)) {
        for (const BrainLaunch::EndpointPreset& preset : provider.endpointPresets) {
            if (preset.url.find("coding") != std::string::npos) appendOnce(endpoints, preset.url);
        }
    }
    for (const BrainLaunch::EndpointPreset& preset : provider.endpointPresets)
        appendOnce(endpoints, preset.url);
    return endpoints;
}

}  // namespace taluvar::ProviderDiagnostics
