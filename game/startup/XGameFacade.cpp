#include "game/startup/XGameFacade.h"

#include <memory>

#include "game/adapters/XAdMob.h"
#include "game/adapters/XEditorGameCenter.h"
#include "game/adapters/XFirebaseAnalytics.h"
#include "game/adapters/XTalkingDataAnalytics.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"

// Service settings come from the build (CMake cache variables); empty without them.
#ifndef TAPFALL_IOS_BANNER_AD_ID
#define TAPFALL_IOS_BANNER_AD_ID ""
#endif
#ifndef TAPFALL_ANDROID_BANNER_AD_ID
#define TAPFALL_ANDROID_BANNER_AD_ID ""
#endif
#ifndef TAPFALL_IOS_INTERSTITIAL_AD_ID
#define TAPFALL_IOS_INTERSTITIAL_AD_ID ""
#endif
#ifndef TAPFALL_ANDROID_INTERSTITIAL_AD_ID
#define TAPFALL_ANDROID_INTERSTITIAL_AD_ID ""
#endif
#ifndef TAPFALL_SECOND_ANALYTICS_APP_ID
#define TAPFALL_SECOND_ANALYTICS_APP_ID ""
#endif

std::shared_ptr<XGameFacade> XGameFacade::m_instance;

XGameFacade& XGameFacade::Instance() {
    if (!m_instance) {
        m_instance = std::shared_ptr<XGameFacade>(new XGameFacade());
        Corvel::XFacade::SetCurrent(m_instance);
        m_instance->InitFramework();
    }
    return *m_instance;
}

void XGameFacade::ResetInstance() {
    m_instance.reset();
    Corvel::XFacade::SetCurrent(nullptr);
}

void XGameFacade::StartUp() {
    XGame::InitManager();
    // The model reads the stored progress as it registers, so the managers come first.
    m_controller->RegisterModel<XModelGame>();
    InitPlugin();
    // The ending panel is a template of its own, loaded the first time the game ends,
    // unless the scene places one.
    if (!Corvel::XUIInfo::GetUIInfo("EndingPanel"))
        Corvel::XUIInfo::RegisterInfo("Panels/EndingPanel");
    XGame::UIManager()->Push("InitPanel");
    XGame::UIManager()->Push("StartPanel");
}

void XGameFacade::InitPlugin() {
    Corvel::XPluginSDK& hub = *XGame::PluginsSDK();
    auto ads = std::make_unique<XAdMob>();
    ads->SetIOSBannerAdId(TAPFALL_IOS_BANNER_AD_ID);
    ads->SetAndroidBannerAdId(TAPFALL_ANDROID_BANNER_AD_ID);
    ads->SetIOSInterstitialAdId(TAPFALL_IOS_INTERSTITIAL_AD_ID);
    ads->SetAndroidInterstitialAdId(TAPFALL_ANDROID_INTERSTITIAL_AD_ID);
    hub.Add(std::move(ads));
    hub.Add(std::make_unique<XFirebaseAnalytics>());
    hub.Add(std::make_unique<XTalkingDataAnalytics>(TAPFALL_SECOND_ANALYTICS_APP_ID, "GooglePlay"));
    hub.Add(std::make_unique<XEditorGameCenter>());
}
