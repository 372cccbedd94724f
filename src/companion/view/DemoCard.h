#pragma once

#include <QObject>
#include <QString>

namespace taluvar {

// What a demo scene shows in the mock window: the query typed into its
// search field and the line under it. Signals every change.
class DemoCard final : public QObject {
    Q_OBJECT

  public:
    explicit DemoCard(QObject* parent = nullptr);

    [[nodiscard]] const QString& query() const { return m_query; }
    [[nodiscard]] const QString& result() const { return m_result; }
    void setQuery(const QString& query);
    void setResult(const QString& result);

  Q_SIGNALS:
    void changed();

  private:
    QString m_query;
    QString m_result;
};

}  // namespace taluvar
