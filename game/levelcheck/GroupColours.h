#pragma once
// Whether a player can tell a level's groups apart by colour: each group's piece and
// ground share a hue of their own, and any two groups differ by at least kMinDelta in
// CIEDE2000 as drawn (tint times its texture's mean colour), and by kMinDeltaSimulated
// under each of the three dichromacies (Machado, Oliveira and Fernandes 2009, full
// severity, in linear RGB). Pieces are compared with pieces and grounds with grounds:
// that is what a player matches while a piece travels above the grounds.

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/resources/Template.h"

namespace levelcheck {

class GroupColours {
public:
    static constexpr double kMinDelta = 20.0;
    static constexpr double kMinDeltaSimulated = 10.0;
    // A piece and its own ground read as one hue when their CIELAB hue angles are this
    // close (degrees).
    static constexpr double kMaxHueGap = 30.0;

    enum class Vision { Normal = 0, Deuteranopia, Protanopia, Tritanopia };
    static constexpr std::array<Vision, 4> kVisions = {Vision::Normal, Vision::Deuteranopia,
                                                       Vision::Protanopia, Vision::Tritanopia};
    static const char* Name(Vision vision);

    // One group as drawn: sRGB channels 0 to 1.
    struct Group {
        std::string name;
        glm::dvec3 piece{1.0};
        glm::dvec3 ground{1.0};
    };

    struct Report {
        int groups = 0;
        // The smallest difference between two groups, per vision (Normal first); -1 with
        // fewer than two groups.
        std::array<double, 4> smallest{-1.0, -1.0, -1.0, -1.0};
        // The largest hue gap between a piece and its own ground, degrees.
        double widestHueGap = 0.0;
        // Every reason the level fails, in words for its author; empty when it passes.
        std::vector<std::string> failures;
        bool Passes() const { return failures.empty(); }
    };

    // CIELAB (D65) of an sRGB colour with channels 0 to 1.
    static glm::dvec3 Lab(glm::dvec3 srgb);
    static double DeltaE2000(glm::dvec3 lab1, glm::dvec3 lab2);
    // The colour as a viewer with that vision sees it, as sRGB 0 to 1.
    static glm::dvec3 Simulate(glm::dvec3 srgb, Vision vision);
    // The hue angle of a CIELAB colour, degrees 0 to 360.
    static double Hue(glm::dvec3 lab);

    // The level's groups in playing order, each with its first piece and its ground as
    // drawn; a group without a drawn ground is left out.
    static std::vector<Group> Groups(const engine::Template& level);
    static Report Judge(const std::vector<Group>& groups);
};

}  // namespace levelcheck
