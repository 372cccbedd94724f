#include "app/kit/FormHeader.h"

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

FormHeader::FormHeader(std::string_view key, KitContext context, QWidget* parent)
    : KitLabel(kit::text(key), Theme::Typography::label, Theme::Palette::ink2, context, parent) {}

}  // namespace taluvar
