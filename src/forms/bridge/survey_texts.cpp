/*
 * Maps a survey security code to its text and a signal strength to the index of its mark.
 */
#include "forms/bridge/survey_texts.h"

namespace cpe {

std::string SurveySecurityText(int secureMode) {
    if (secureMode >= 0 && secureMode < static_cast<int>(kSurveySecurityTexts.size())) {
        return kSurveySecurityTexts[static_cast<std::size_t>(secureMode)];
    }
    return kOtherSurveySecurity;
}

// Example: -75 dBm gives the weak mark, -60 the medium one and -59 the strong one.
int SignalImageIndex(std::int8_t signal) {
    constexpr int kWeakAtMost = -75;
    constexpr int kStrongFrom = -59;
    if (signal <= kWeakAtMost) {
        return kWeakSignalImage;
    }
    return signal >= kStrongFrom ? kStrongSignalImage : kMediumSignalImage;
}

} // namespace cpe
