#pragma once

#include <QProcess>
#include <QStringList>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/JSONValue.h"

namespace taluvar::test {

// The scripted model provider of tests/support/fake_provider.py, on
// 127.0.0.1 at a free port, for as long as this object lives. Needs a
// QCoreApplication. Scripts and the request log go over the child's stdin
// and stdout, so they never show up among the HTTP requests.
class FakeProviderServer {
  public:
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };

    FakeProviderServer(const std::string& python, const std::string& script) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromStdString(python), QStringList{QString::fromStdString(script)});
        if (!m_process.waitForStarted(10'000)) throw std::runtime_error("the fake provider did not start");
        m_port = static_cast<int>(*readLine()["port"]->asInt());
    }

    ~FakeProviderServer() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5'000)) {
            m_process.kill();
            m_process.waitForFinished(5'000);
        }
    }

    FakeProviderServer(const FakeProviderServer&) = delete;
    FakeProviderServer& operator=(const FakeProviderServer&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    [[nodiscard]] std::string url(std::string_view path = "") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }

    // Replaces the answers (a JSON array of rules) and clears the log.
    void script(std::string_view rulesJSON) {
        JSONValue rules = JSONValue::parse(rulesJSON);
        command(JSONValue::object({{"script", std::move(rules)}}));
    }

    [[nodiscard]] std::vector<Request> log() {
        JSONValue reply = command(JSONValue::object({{"log", true}}));
        std::vector<Request> requests;
        for (const JSONValue& entry : *reply["requests"]->asArray()) {
            Request request{
                *entry["method"]->asString(), *entry["path"]->asString(), {}, *entry["body"]->asString()};
            for (const auto& [name, value] : *entry["headers"]->asObject())
                request.headers[name] = *value.asString();
            requests.push_back(std::move(request));
        }
        return requests;
    }

  private:
    JSONValue command(const JSONValue& message) {
        const std::string line = message.write() + "\n";
        m_process.write(line.data(), static_cast<qint64>(line.size()));
        if (!m_process.waitForBytesWritten(5'000))
            throw std::runtime_error("the fake provider took no command");
        return readLine();
    }

    JSONValue readLine() {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10'000))
                throw std::runtime_error("the fake provider did not answer");
        }
        return JSONValue::parse(m_process.readLine().toStdString());
    }

    QProcess m_process;
    int m_port = 0;
};

}  // namespace taluvar::test
