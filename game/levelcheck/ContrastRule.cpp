/*
 * Rates how well a piece stands out from its level's background. BackgroundBand reduces the
 * picture to the luminances of its darkest and lightest sampled rows and keeps the result for the
 * process. PieceContrast then compares the tint with both through Luminance and Ratio.
 */
#include "game/levelcheck/ContrastRule.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/core/Format.h"
#include "engine/render/ImageFile.h"
#include "engine/resources/Resources.h"

namespace levelcheck {

double ContrastRule::Luminance(double r, double g, double b) {
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double ContrastRule::Ratio(double la, double lb) {
    // Makes the order of the arguments irrelevant and the result at least 1; black against white
    // gives 1.05 / 0.05 = 21.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

ContrastRule::Band ContrastRule::BackgroundBand(int number) {
    namespace fs = std::filesystem;
    // Levels share their backgrounds, and a background is a large picture to decode.
    static std::mutex lock;
    static std::map<int, Band> seen;
    // Held while decoding too, so two threads never read the same picture twice.
    const std::lock_guard<std::mutex> hold(lock);
    // Wraps from 1 to 10: level 10 gives 10, level 11 gives 1, and numbers below 1 count as 1.
    const int background = (std::max(1, number) - 1) % kBackgrounds + 1;
    if (auto it = seen.find(background); it != seen.end()) return it->second;
    // The entry exists before the search, so a missing or unreadable picture is remembered as not
    // found and not tried again.
    Band& band = seen[background];
    band.picture = engine::Format("{0}/3.png", background);
    for (const fs::path& root : engine::Resources::SearchRoots()) {
        std::error_code ec;
        const fs::path file = root / band.picture;
        if (!fs::is_regular_file(file, ec)) continue;
        try {
            auto image = engine::LoadTexturePng(file.string());
            const int w = image->Width(), h = image->Height();
            const auto& px = image->Pixels();
            // If no row is sampled these stay crossed, and found comes out false.
            band.darkest = INFINITY;
            band.lightest = -INFINITY;
            // Every fourth row is enough for the range: a height of 1000 samples rows 330, 334 and
            // so on to 546.
            for (int y = static_cast<int>(h * kBandTop); y < static_cast<int>(h * kBandBottom);
                 y += 4) {
                double sum[3] = {0, 0, 0};
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += px[(static_cast<size_t>(y) * w + x) * 4 + c] / 255.0;
                double l = Luminance(sum[0] / w, sum[1] / w, sum[2] / w);
                band.darkest = std::min(band.darkest, l);
                band.lightest = std::max(band.lightest, l);
            }
            band.found = band.darkest <= band.lightest;
        } catch (const std::exception&) {
            band.found = false;
        }
        break;
    }
    return band;
}

// The worse end decides: luminance 0.5 against 0.1 and 0.2 gives 3.67 and 2.2, so 2.2. Check
// band.found first, since a missing picture leaves both ends at 0, which reads as black.
double ContrastRule::PieceContrast(const PieceTint& tint, const Band& band) {
    const double l = Luminance(tint.shownR, tint.shownG, tint.shownB);
    return std::min(Ratio(l, band.darkest), Ratio(l, band.lightest));
}

}  // namespace levelcheck
