#pragma once
// An advertising service behind the plug-in hub.

#include "framework/plugins/EAdsPos.h"
#include "framework/plugins/EAdsType.h"

namespace Corvel {

class IAds {
public:
    virtual ~IAds() = default;
    virtual void Init() = 0;
    virtual void Load(EAdsType adsType, EAdsPos adsPos) = 0;
    virtual void Show(EAdsType adsType, EAdsPos adsPos) = 0;
    virtual void Hide(EAdsType adsType) = 0;
};

}  // namespace Corvel
