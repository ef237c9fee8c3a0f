#pragma once
// A piece's tint against its level's background, by the WCAG contrast formula, over the
// rows of the background picture the pieces travel across (from the top: the camera at
// y 1 sees 12.4 units up and down at the map's depth; paths run between y 1.6 and 4.6,
// grounds reach down to -1.5), each row by its mean colour. A piece is judged as drawn:
// its tint times its texture's mean colour.

#include <string>

#include "game/levelcheck/LevelCheck.h"

namespace levelcheck {

class ContrastRule {
public:
    static constexpr double kMinContrast = 3.0;
    // The band of the picture, as shares of its height from the top.
    static constexpr double kBandTop = 0.33, kBandBottom = 0.55;
    // Levels take the backgrounds in turn.
    static constexpr int kBackgrounds = 10;

    // The luminances of the band a level's pieces travel across.
    struct Band {
        std::string picture;  // resource path
        double darkest = 0.0, lightest = 0.0;
        bool found = false;  // false when the picture cannot be found or read
    };

    // WCAG relative luminance of an sRGB colour with channels 0 to 1.
    static double Luminance(double r, double g, double b);
    // The ratio of two luminances, the lighter over the darker, each plus 0.05.
    static double Ratio(double la, double lb);
    // The picture behind shipped level `number`; each is read once per process.
    static Band BackgroundBand(int number);
    // The piece's contrast as drawn against the band's nearer end.
    static double PieceContrast(const PieceTint& tint, const Band& band);
    static bool Passes(double ratio) { return ratio >= kMinContrast; }
};

}  // namespace levelcheck
