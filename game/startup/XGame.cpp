#include "game/startup/XGame.h"

void XGame::InitManager() {
    auto& facade = Facade();
    facade.RegisterManager<Corvel::XUIManager>();
    facade.RegisterManager<Corvel::XIl8NManager>();
    facade.RegisterManager<Corvel::XPluginSDK>();
    facade.RegisterManager<Corvel::XStorageManager>();
    facade.RegisterManager<Corvel::XCacheManager>();
}
