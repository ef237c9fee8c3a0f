#pragma once
// Static access points to the framework; every one goes through the facade's Instance,
// so the first access from anywhere creates the facade.

#include "framework/cache/XCacheManager.h"
#include "framework/core/XController.h"
#include "framework/il8n/XIl8NManager.h"
#include "framework/plugins/XPluginSDK.h"
#include "framework/storage/XStorageManager.h"
#include "framework/ui/XUIManager.h"
#include "game/startup/XGameFacade.h"

class XGame {
public:
    XGame() = delete;

    static XGameFacade& Facade() { return XGameFacade::Instance(); }
    static Corvel::XController& Controller() { return *Facade().Controller(); }
    // Throws the key-not-found error for a model that was never registered.
    template <class T>
    static T& GetModel() {
        return *Facade().GetModel<T>();
    }
    // nullptr while the manager is not registered.
    static Corvel::XIl8NManager* Il18Manager() {
        return Facade().GetManager<Corvel::XIl8NManager>();
    }
    static Corvel::XStorageManager* StorageManager() {
        return Facade().GetManager<Corvel::XStorageManager>();
    }
    static Corvel::XCacheManager* CacheManager() {
        return Facade().GetManager<Corvel::XCacheManager>();
    }
    static Corvel::XUIManager* UIManager() { return Facade().GetManager<Corvel::XUIManager>(); }
    static Corvel::XPluginSDK* PluginsSDK() { return Facade().GetManager<Corvel::XPluginSDK>(); }

    // Registers the framework managers in the order their set-ups depend on one another.
    static void InitManager();
    // The languages the game offers, in the order the list of languages shows them.
    static const std::vector<Corvel::ELanguage>& Languages();
};
