#pragma once

#include <QWidget>
#include <string_view>

#include "app/kit/KitContext.h"

namespace taluvar {

class KitLabel;

// A section's heading, with an optional control at the trailing end.
class SectionHeader : public QWidget {
    Q_OBJECT

  public:
    // `key` is looked up in the interface language; the header takes `trailing`.
    SectionHeader(std::string_view key, QWidget* trailing, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] KitLabel* label() const { return m_label; }
    [[nodiscard]] QWidget* trailing() const { return m_trailing; }

  private:
    KitLabel* m_label;
    QWidget* m_trailing;
};

}  // namespace taluvar
