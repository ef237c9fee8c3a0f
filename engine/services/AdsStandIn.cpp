/*
 * Holds requested interstitials until a later frame, then raises their loaded events, and lets the
 * back key close the placeholder on show.
 */
#include "engine/services/AdsStandIn.h"

#include "engine/app/Input.h"
#include "engine/services/InterstitialAd.h"

namespace engine {

void AdsStandIn::Record(int id, const char* call, nlohmann::ordered_json fields) {
    nlohmann::ordered_json all{{"id", id}};
    for (auto& [key, value] : fields.items()) all[key] = value;
    m_log.Record(call, std::move(all));
}

void AdsStandIn::QueueLoad(std::shared_ptr<InterstitialAd> ad) {
    m_pending.push_back({std::move(ad), m_world.GetTime().FrameCount()});
}

void AdsStandIn::BeforeUpdate(float) {
    // Closing does not clear m_shown, so IsShowing has to confirm it.
    if (auto shown = m_shown.lock(); shown && shown->IsShowing()) {
        Input& input = m_world.GetSystem<Input>();
        if (input.BackPressed()) {
            input.TakeBack();
            shown->Close();
        }
    }
    const uint64_t frame = m_world.GetTime().FrameCount();
    std::vector<Pending> due;
    std::vector<Pending> later;
    // A request queued in frame 7 stays in later while the count is 7 and is due once it reads 8;
    // both lists keep request order.
    for (Pending& p : m_pending) (p.frame < frame ? due : later).push_back(std::move(p));
    // A handler may ask for another ad: it joins the queue for a later frame.
    m_pending = std::move(later);
    for (Pending& p : due) p.ad->RaiseLoaded();
}

}  // namespace engine
