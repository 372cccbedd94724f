#include "app/state/ErrorAction.h"

#include "core/text/TextCatalog.h"

namespace taluvar {

std::string title(ErrorAction action) {
    switch (action) {
        case ErrorAction::openModels:
            return L("Open Settings");
        case ErrorAction::grantScreen:
            return L("Allow Screen Recording");
        case ErrorAction::grantAccessibility:
            return L("Allow Accessibility");
        case ErrorAction::grantInputMonitoring:
            return L("Allow Input Monitoring");
        case ErrorAction::grantMic:
            return L("Allow Microphone");
        case ErrorAction::grantSpeech:
            return L("Open Privacy Settings");
    }
    return {};
}

std::optional<PrivacyPane> privacyPane(ErrorAction action) {
    switch (action) {
        case ErrorAction::openModels:
            return std::nullopt;
        case ErrorAction::grantScreen:
            return PrivacyPane::screenCapture;
        case ErrorAction::grantAccessibility:
            return PrivacyPane::accessibility;
        case ErrorAction::grantInputMonitoring:
            return PrivacyPane::listenEvent;
        case ErrorAction::grantMic:
            return PrivacyPane::microphone;
        case ErrorAction::grantSpeech:
            return PrivacyPane::speechRecognition;
    }
    return std::nullopt;
}

}  // namespace taluvar
