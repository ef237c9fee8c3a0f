#pragma once

namespace Corvel {

enum class EAdsType : int { Banner = 0, FullScreen = 1, Video = 2 };

// "FullScreen" for EAdsType::FullScreen: the name logs and ad messages use.
inline const char* EAdsTypeName(EAdsType type) {
    switch (type) {
        case EAdsType::Banner:
            return "Banner";
        case EAdsType::FullScreen:
            return "FullScreen";
        case EAdsType::Video:
            return "Video";
    }
    return "Unknown";
}

}  // namespace Corvel
