#include "app/onboarding/OnboardingCopy.h"

#include "core/text/TextKey.h"

namespace taluvar {

OnboardingCopy OnboardingCopy::of(OnboardingPage page) {
    switch (page) {
        case OnboardingPage::microphone:
            return {textKey("Let Noravel hear you"),
                    textKey("Noravel listens only while you hold the talk keys. Audio goes to the model you "
                            "pick and nowhere else."),
                    PrivacyPane::microphone, textKey("Waiting for Microphone")};
        case OnboardingPage::screen:
            return {
                textKey("Let Noravel see your screen"),
                textKey("Noravel looks at your screen only while a task runs, so it knows where to click. "
                        "Frames go to the model you pick and nowhere else."),
                PrivacyPane::screenCapture, textKey("Waiting for Screen Recording")};
        case OnboardingPage::accessibility:
            return {textKey("Let Noravel use your apps"),
                    textKey("Accessibility lets Noravel press buttons and type for you, and stop the moment "
                            "you touch the mouse or keyboard."),
                    PrivacyPane::accessibility, textKey("Waiting for Accessibility")};
        case OnboardingPage::model:
            return {
                textKey("Pick a model"),
                textKey("Any provider works. Your key goes to the login keyring and is handed only to the "
                        "brain on this computer."),
                std::nullopt, ""};
        case OnboardingPage::tryIt:
            return {
                textKey("Try a dry run"),
                textKey("Noravel looks at your screen and plans its steps. Dry run: it draws where it would "
                        "act and clicks nothing."),
                std::nullopt, ""};
        case OnboardingPage::sayHi:
            return {textKey("Say hi"),
                    textKey("Hold the keys below and say hello. Let go when you are done."), std::nullopt,
                    ""};
    }
    return {};
}

}  // namespace taluvar
