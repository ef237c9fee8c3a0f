#pragma once
// The full-screen ad on show: closes at the first tap after the frame it appeared in. It
// closes late in the frame, after the UI dispatched the tap to it rather than to the game.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace engine {

class InterstitialAd;

class AdPlaceholder : public Component {
public:
    void LateUpdate() override;

private:
    friend class InterstitialAd;
    std::weak_ptr<InterstitialAd> m_ad;
    uint64_t m_shownFrame = 0;
};

}  // namespace engine
