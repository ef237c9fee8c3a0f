/*
 * Builds a level in a temporary world, reads one drawn colour for a piece and one for the ground
 * of its group, and judges whether the groups can be told apart. Groups does the building and
 * hands back plain colours, so Judge needs no engine state and can be run on colours from
 * elsewhere. Judge sends a colour through Simulate, Lab and DeltaE2000 in that order, while the
 * hue check goes from Lab to Hue with no simulation. Colours travel as sRGB doubles, and linear
 * light exists only inside Lab and Simulate.
 */
#include "game/levelcheck/GroupColours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "framework/log/XLog.h"
#include "game/play/XMap.h"
#include "game/startup/XGameFacade.h"

namespace levelcheck {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Clamped first, so a tint outside 0 to 1 is treated as the nearest channel a screen can show. A
// channel of 0.5 comes out as about 0.214.
double ToLinear(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// The matrices below have negative entries, so a strong colour can leave 0 to 1 and the clamp
// brings it back: pure green under kTritanopia gives a red of -0.076749, which becomes 0.
double ToGamma(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// The simulation matrices (given column by column), applied to linear RGB.
const glm::dmat3 kDeuteranopia{{0.367322, 0.280085, -0.011820},
                               {0.860646, 0.672501, 0.042940},
                               {-0.227968, 0.047413, 0.968881}};
// For each output channel the three columns add up to about 1, which keeps greys unchanged; for
// red here 0.152286 + 1.052583 - 0.204868 = 1.000001. A mistyped entry would break that sum.
const glm::dmat3 kProtanopia{{0.152286, 0.114503, -0.003882},
                             {1.052583, 0.786281, -0.048116},
                             {-0.204868, 0.099216, 1.051998}};
const glm::dmat3 kTritanopia{{1.255528, -0.078411, 0.004733},
                             {-0.076749, 0.930809, 0.691367},
                             {-0.178779, 0.147602, 0.303900}};

// The mean colour a material's texture multiplies its tint by.
glm::dvec3 Drawn(engine::MeshRenderer& renderer) {
    const engine::Material& material = renderer.GetMaterial();
    const glm::vec4 c = material.Color();
    // White is the neutral factor: without a texture, or with one that holds no pixels, the tint
    // alone is the drawn colour.
    glm::dvec3 mean(1.0);
    if (const auto& texture = material.MainTexture(); texture && !texture->Pixels().empty()) {
        const auto& px = texture->Pixels();
        glm::dvec3 sum(0.0);
        // Averages the stored bytes as they are, without converting to linear light, and skips the
        // fourth byte of each pixel. The p + 3 bound keeps the reads inside the buffer.
        for (size_t p = 0; p + 3 < px.size(); p += 4)
            sum += glm::dvec3(px[p], px[p + 1], px[p + 2]) / 255.0;
        mean = sum / (double(px.size()) / 4.0);  // pixels: four bytes each
    }
    return glm::dvec3(c.r, c.g, c.b) * mean;
}

std::string Hex(glm::dvec3 c) {
    auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    // Exactly "#", six digits and the terminator. The clamp in byte keeps each value within two
    // hex digits; 0.5 gives 127.5, rounded to 128 and printed as 80.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

}  // namespace

const char* GroupColours::Name(Vision vision) {
    switch (vision) {
        case Vision::Normal:
            return "normal vision";
        case Vision::Deuteranopia:
            return "deuteranopia";
        case Vision::Protanopia:
            return "protanopia";
        case Vision::Tritanopia:
            return "tritanopia";
    }
    return "?";
}

// The result packs L in x, a in y and b in z, and Hue and DeltaE2000 rely on that order. X and Z
// are divided by the white point (Y is already 1 there), so white comes out near (100, 0, 0).
glm::dvec3 GroupColours::Lab(glm::dvec3 srgb) {
    const glm::dvec3 l(ToLinear(srgb.r), ToLinear(srgb.g), ToLinear(srgb.b));
    const double x = (0.4124564 * l.r + 0.3575761 * l.g + 0.1804375 * l.b) / 0.95047;
    const double y = 0.2126729 * l.r + 0.7151522 * l.g + 0.0721750 * l.b;
    const double z = (0.0193339 * l.r + 0.1191920 * l.g + 0.9503041 * l.b) / 1.08883;
    auto f = [](double t) {
        constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
        // The straight branch replaces the cube root near black, where its slope grows without
        // bound. Both meet at t = e, where k * e is 8 and either branch gives 24 / 116.
        return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
    };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double GroupColours::Hue(glm::dvec3 lab) {
    double h = std::atan2(lab.z, lab.y) * 180.0 / kPi;
    // atan2 answers from -180 to 180; a = 0 with b = -50 gives -90, returned as 270.
    return h < 0.0 ? h + 360.0 : h;
}

// The formula as Sharma, Wu and Dalal (2005) state it, with kL = kC = kH = 1.
double GroupColours::DeltaE2000(glm::dvec3 lab1, glm::dvec3 lab2) {
    const double deg = kPi / 180.0;
    const double c1 = std::hypot(lab1.y, lab1.z), c2 = std::hypot(lab2.y, lab2.z);
    const double cMean = (c1 + c2) / 2.0;
    const double c7 = std::pow(cMean, 7.0);
    // Stretches the a axis for weak colours: g nears 0.5 as the mean chroma goes to 0, is about
    // 0.146 at 25 and fades to 0 for strong colours.
    const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * lab1.y, a2 = (1.0 + g) * lab2.y;
    const double cp1 = std::hypot(a1, lab1.z), cp2 = std::hypot(a2, lab2.z);
    auto hue = [&](double b, double a) {
        if (a == 0.0 && b == 0.0) return 0.0;
        double h = std::atan2(b, a) / deg;
        return h < 0.0 ? h + 360.0 : h;
    };
    const double hp1 = hue(lab1.z, a1), hp2 = hue(lab2.z, a2);
    const double dL = lab2.x - lab1.x;
    const double dC = cp2 - cp1;
    double dh = 0.0;
    // A grey has no hue, so when either chroma is 0 the hue difference stays 0. Otherwise it takes
    // the short way round: from 350 to 10 is -340, corrected to 20.
    if (cp1 * cp2 != 0.0) {
        dh = hp2 - hp1;
        if (dh > 180.0) dh -= 360.0;
        if (dh < -180.0) dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(dh / 2.0 * deg);
    const double lMean = (lab1.x + lab2.x) / 2.0;
    const double cpMean = (cp1 + cp2) / 2.0;
    double hMean = hp1 + hp2;
    // The mean must also lie on the short arc: 300 and 20 add up to 320 and give 340, while 350
    // and 30 add up to 380 and give 10. With a grey the sum is left undivided, since the grey adds
    // 0 and the other hue stands alone.
    if (cp1 * cp2 != 0.0) {
        if (std::abs(hp1 - hp2) <= 180.0)
            hMean /= 2.0;
        else
            hMean = hMean < 360.0 ? (hMean + 360.0) / 2.0 : (hMean - 360.0) / 2.0;
    }
    const double t =
        1.0 - 0.17 * std::cos((hMean - 30.0) * deg) + 0.24 * std::cos(2.0 * hMean * deg) +
        0.32 * std::cos((3.0 * hMean + 6.0) * deg) - 0.20 * std::cos((4.0 * hMean - 63.0) * deg);
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double cp7 = std::pow(cpMean, 7.0);
    const double rc = 2.0 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
    const double l50 = (lMean - 50.0) * (lMean - 50.0);
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sc = 1.0 + 0.045 * cpMean;
    const double sh = 1.0 + 0.015 * cpMean * t;
    // Ties chroma and hue differences together around blue: dTheta is 30 at a mean hue of 275 and
    // about 11 at 250. Because rc does not exceed 2, the cross term below cannot push the sum
    // under the root below zero.
    const double rt = -std::sin(2.0 * dTheta * deg) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

glm::dvec3 GroupColours::Simulate(glm::dvec3 srgb, Vision vision) {
    if (vision == Vision::Normal) return glm::clamp(srgb, 0.0, 1.0);
    const glm::dmat3& m = vision == Vision::Deuteranopia ? kDeuteranopia
                          : vision == Vision::Protanopia ? kProtanopia
                                                         : kTritanopia;
    const glm::dvec3 linear(ToLinear(srgb.r), ToLinear(srgb.g), ToLinear(srgb.b));
    const glm::dvec3 seen = m * linear;
    return {ToGamma(seen.r), ToGamma(seen.g), ToGamma(seen.b)};
}

std::vector<GroupColours::Group> GroupColours::Groups(const engine::Template& level) {
    std::vector<Group> groups;
    try {
        // Declared before the world, so it is destroyed after it and the log levels are still held
        // while the world is torn down.
        Corvel::XLog::KeepLevels levels;
        engine::World world;
        XGameFacade::ResetInstance();
        Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
        engine::GameObject& root = engine::Instantiate(level);
        if (const XMap* map = root.GetComponentInChildren<XMap>()) {
            for (const auto& group : map->ItemGroups()) {
                if (!group || !group->m_ground) continue;
                const auto pieces =
                    group->GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true);
                const auto grounds =
                    group->m_ground->GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(
                        true);
                // front() below needs a renderer on both sides; a group lacking either is skipped,
                // so report.groups may be smaller than the level's own count.
                if (pieces.empty() || grounds.empty()) continue;
                groups.push_back({group->GetGameObject().Name(), Drawn(*pieces.front()),
                                  Drawn(*grounds.front())});
            }
        }
        // Here the reset runs while the world is still alive. After a throw the world is already
        // gone when the handler resets, and the groups read up to then are still returned.
        XGameFacade::ResetInstance();
    } catch (const std::exception&) {
        // A level that cannot be built has its rules broken, and says so there.
        XGameFacade::ResetInstance();
    }
    return groups;
}

GroupColours::Report GroupColours::Judge(const std::vector<Group>& groups) {
    Report report;
    report.groups = int(groups.size());
    for (const Group& g : groups) {
        const glm::dvec3 piece = Lab(g.piece), ground = Lab(g.ground);
        double gap = std::abs(Hue(piece) - Hue(ground));
        // Hues lie on a circle: 350 and 10 differ by 340 one way and 20 the other, and 20 is the
        // gap that counts.
        gap = std::min(gap, 360.0 - gap);
        report.widestHueGap = std::max(report.widestHueGap, gap);
        // A lone group cannot be confused with another, so its gap is recorded in the report but
        // never fails the level.
        if (groups.size() > 1 && gap > kMaxHueGap)
            report.failures.push_back(engine::Format(
                "group {0}'s piece {1} and its ground {2} are {3:f0} degrees of hue apart (at "
                "most {4:f0}): give the ground a paler tint of the piece's colour",
                g.name, Hex(g.piece), Hex(g.ground), gap, kMaxHueGap));
    }
    for (Vision vision : kVisions) {
        double& smallest = report.smallest[size_t(vision)];
        std::string worst;
        for (size_t i = 0; i < groups.size(); ++i) {
            for (size_t j = i + 1; j < groups.size(); ++j) {
                for (bool ground : {false, true}) {
                    const glm::dvec3 a = ground ? groups[i].ground : groups[i].piece;
                    const glm::dvec3 b = ground ? groups[j].ground : groups[j].piece;
                    const double d = DeltaE2000(Lab(Simulate(a, vision)), Lab(Simulate(b, vision)));
                    // A negative value means no pair has been compared yet. The strict comparison
                    // keeps the first pair on a tie.
                    if (smallest < 0.0 || d < smallest) {
                        smallest = d;
                        worst = engine::Format("the {0} of {1} ({2}) and of {3} ({4})",
                                               ground ? "grounds" : "pieces", groups[i].name,
                                               Hex(a), groups[j].name, Hex(b));
                    }
                }
            }
        }
        const double wanted = vision == Vision::Normal ? kMinDelta : kMinDeltaSimulated;
        // Stays negative with fewer than two groups, which then pass. Only the closest pair is
        // named per vision, so after it is recoloured the next closest may be reported.
        if (smallest >= 0.0 && smallest < wanted)
            report.failures.push_back(engine::Format(
                "under {0} {1} differ by only {2:f1} (CIEDE2000; at least {3:f0}): give the "
                "groups hues further apart",
                Name(vision), worst, smallest, wanted));
    }
    return report;
}

}  // namespace levelcheck
