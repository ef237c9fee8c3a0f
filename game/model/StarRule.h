#pragma once
// How many stars (1 to 3) a won level earns, from how centred its landed pieces rest on
// their grounds. Each ground is judged by the span its landed pieces cover together: the
// distance of that span's middle from the ground's middle, as a share of half the ground's
// width (0: dead centre, 1: the middle over the ground's edge). The worst ground decides,
// so a level of many grounds asks for every drop to be clean: on the later levels, with
// several grounds and fast pieces, three stars take a steady hand rather than luck.

#include <optional>
#include <vector>

namespace engine {
class GameObject;
}

struct GroundLanding {
    // The ground's left and right edge, and the span its landed pieces cover, in x.
    float groundLeft = 0.0f;
    float groundRight = 0.0f;
    float piecesLeft = 0.0f;
    float piecesRight = 0.0f;
};

class StarRule {
public:
    static constexpr int MaxStars = 3;
    // Off-centre shares up to which a ground still earns three stars, and two.
    static constexpr float ThreeStarShare = 0.12f;
    static constexpr float TwoStarShare = 0.35f;

    // The off-centre share of one ground; a ground of no width counts as off entirely.
    static float OffCentre(const GroundLanding& landing);
    // The stars for a won level's grounds; no ground (nothing to judge) earns one star.
    static int Stars(const std::vector<GroundLanding>& landings);
    // The stars one off-centre share earns.
    static int StarsFor(float offCentre);
    // How a ground holds the pieces landed on it (they rest as its children), by their box
    // colliders as the physics sees them; nothing when the ground has no box or no piece.
    static std::optional<GroundLanding> Measure(const engine::GameObject& ground);
};
