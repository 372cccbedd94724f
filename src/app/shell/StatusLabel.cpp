#include "app/shell/StatusLabel.h"

#include "core/text/TextCatalog.h"

namespace taluvar {

std::string statusLabel(BuddyState state) {
    if (state == BuddyState::idle) return "Noravel";
    return L("Noravel, %@", word(state));
}

}  // namespace taluvar
