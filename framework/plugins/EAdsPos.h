/*
 * Names the three positions an ad can take and gives each its text, with "Unknown" for other
 * values.
 */
#pragma once

namespace Corvel {

enum class EAdsPos : int { Center = 0, Top = 1, Bottom = 2 };

inline const char* EAdsPosName(EAdsPos pos) {
    switch (pos) {
        case EAdsPos::Center:
            return "Center";
        case EAdsPos::Top:
            return "Top";
        case EAdsPos::Bottom:
            return "Bottom";
    }
    return "Unknown";
}

}  // namespace Corvel
