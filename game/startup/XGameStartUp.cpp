/*
 * Brings the game up in a fixed order: framework managers, game model, plug-ins, then the opening
 * panels. Later steps fetch through XGame what earlier ones registered, so moving a step up can
 * leave it without its manager. The service ids are macros fixed when the program is built.
 */
#include <memory>

#include "game/adapters/XAdMob.h"
#include "game/adapters/XEditorGameCenter.h"
#include "game/adapters/XFirebaseAnalytics.h"
#include "game/adapters/XTalkingDataAnalytics.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"
#include "game/startup/XGameFacade.h"

#ifndef TAPFALL_IOS_BANNER_AD_ID
// Each fallback applies only where the build defined no value, so a definition passed to the
// compiler wins.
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

void XGame::InitManager() {
    auto& facade = Facade();
    facade.RegisterManager<Corvel::XUIManager>();
    facade.RegisterManager<Corvel::XIl8NManager>();
    facade.RegisterManager<Corvel::XPluginSDK>();
    facade.RegisterManager<Corvel::XStorageManager>();
    facade.RegisterManager<Corvel::XCacheManager>();
}

void XGameFacade::StartUp() {
    XGame::InitManager();
    // The model reads the stored progress as it registers, so the managers come first.
    m_controller->RegisterModel<XModelGame>();
    // InitPlugin dereferences the plug-in manager unchecked, so InitManager must have registered
    // it by now.
    InitPlugin();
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
    // The ids are set before this line because the move leaves ads empty.
    hub.Add(std::move(ads));
    hub.Add(std::make_unique<XFirebaseAnalytics>());
    hub.Add(std::make_unique<XTalkingDataAnalytics>(TAPFALL_SECOND_ANALYTICS_APP_ID, "GooglePlay"));
    hub.Add(std::make_unique<XEditorGameCenter>());
}
