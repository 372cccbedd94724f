#include "app/kit/InputModeTexts.h"

#include "core/text/TextCatalog.h"

namespace taluvar {

std::string title(InputMode mode) {
    switch (mode) {
        case InputMode::dryRun:
            return L("Dry-run");
        case InputMode::background:
            return L("Background");
        case InputMode::drive:
            return L("Drive");
    }
    return {};
}

std::string note(InputMode mode) {
    switch (mode) {
        case InputMode::dryRun:
            return L("Shows what it would do. Nothing is clicked.");
        case InputMode::background:
            return L("Works inside the target app. Your pointer stays put.");
        case InputMode::drive:
            return L("Uses your real mouse and keyboard. Move to take over.");
    }
    return {};
}

}  // namespace taluvar
