#include "app/shell/StatusLabel.h"

#include "companion/model/BuddyState.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

std::string statusLabel(std::string_view buddyState) {
    BuddyState state = buddyStateFromRaw(buddyState).value_or(BuddyState::idle);
    if (state == BuddyState::idle) return "Noravel";
    return L("Noravel, %@", word(state));
}

}  // namespace taluvar
