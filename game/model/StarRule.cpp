#include "game/model/StarRule.h"

#include <algorithm>
#include <cmath>

float StarRule::OffCentre(const GroundLanding& landing) {
    const float half = 0.5f * (landing.groundRight - landing.groundLeft);
    if (!(half > 0.0f)) return 1.0f;
    const float ground = 0.5f * (landing.groundLeft + landing.groundRight);
    const float pieces = 0.5f * (landing.piecesLeft + landing.piecesRight);
    return std::fabs(pieces - ground) / half;
}

int StarRule::StarsFor(float offCentre) {
    if (!(offCentre <= TwoStarShare)) return 1;  // NaN too
    return offCentre <= ThreeStarShare ? 3 : 2;
}

int StarRule::Stars(const std::vector<GroundLanding>& landings) {
    if (landings.empty()) return 1;
    float worst = 0.0f;
    for (const GroundLanding& landing : landings) worst = std::max(worst, OffCentre(landing));
    return StarsFor(worst);
}
