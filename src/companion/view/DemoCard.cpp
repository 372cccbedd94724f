#include "companion/view/DemoCard.h"

namespace taluvar {

// The result line is shown as it is, in every language.
DemoCard::DemoCard(QObject* parent) : QObject(parent), m_result(QStringLiteral("No search yet")) {}

void DemoCard::setQuery(const QString& query) {
    m_query = query;
    Q_EMIT changed();
}

void DemoCard::setResult(const QString& result) {
    m_result = result;
    Q_EMIT changed();
}

}  // namespace taluvar
