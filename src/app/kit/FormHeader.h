#pragma once

#include <string_view>

#include "app/kit/KitLabel.h"

namespace taluvar {

// The heading of a form section: the text alone, in the label style.
class FormHeader : public KitLabel {
    Q_OBJECT

  public:
    // `key` is looked up in the interface language.
    FormHeader(std::string_view key, KitContext context, QWidget* parent = nullptr);
};

}  // namespace taluvar
