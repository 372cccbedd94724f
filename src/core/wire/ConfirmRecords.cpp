#include "core/wire/ConfirmRecords.h"

#include "core/text/Unicode.h"

namespace taluvar {

std::string SafetyEvent::blockMessage() const {
    if (!reason) return "Blocked for safety";
    return unicode::prefixGraphemes(*reason, shownReasonLength);
}

}  // namespace taluvar
