#include "app/onboarding/OnboardingCopy.h"

namespace taluvar {

OnboardingCopy OnboardingCopy::of(OnboardingPage page) {
    switch (page) {
        case OnboardingPage::microphone:
            return {"Let Noravel hear you",
                    "Noravel listens only while you hold the talk keys. Audio goes to the model you pick and "
                    "nowhere else.",
                    PrivacyPane::microphone, "Waiting for Microphone"};
        case OnboardingPage::screen:
            return {"Let Noravel see your screen",
                    "Noravel looks at your screen only while a task runs, so it knows where to click. Frames "
                    "go to the model you pick and nowhere else.",
                    PrivacyPane::screenCapture, "Waiting for screen access"};
        case OnboardingPage::accessibility:
            return {
                "Let Noravel use your apps",
                "Accessibility lets Noravel press buttons and type for you, and stop the moment you touch "
                "the mouse or keyboard.",
                PrivacyPane::accessibility, "Waiting for Accessibility"};
        case OnboardingPage::model:
            return {"Pick a model",
                    "Any provider works. Your key goes to the login keyring and is handed only to the brain "
                    "on this computer.",
                    std::nullopt, ""};
        case OnboardingPage::tryIt:
            return {"Try a dry run",
                    "Noravel looks at your screen and plans its steps. Dry run: it draws where it would act "
                    "and clicks nothing.",
                    std::nullopt, ""};
        case OnboardingPage::sayHi:
            return {"Say hi", "Hold the keys below and say hello. Let go when you are done.", std::nullopt,
                    ""};
    }
    return {};
}

}  // namespace taluvar
