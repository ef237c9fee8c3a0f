#include "framework/cache/XUpdateManager.h"

#include <algorithm>

namespace Corvel {

void XUpdateManager::Init() {
    XManager::Init();
    m_updates.clear();
}

namespace {

// An engine-object client is known by its handle: one built later at the address of a
// destroyed one is another client. Any other client has only its address.
auto SameClient(IUpdate& update) {
    engine::Ref<engine::Object> life(dynamic_cast<engine::Object*>(&update));
    return [&update, life](const auto& entry) {
        return life.IsNull() ? entry.life.IsNull() && entry.client == &update : entry.life == life;
    };
}

}  // namespace

void XUpdateManager::AddUpdate(IUpdate& update) {
    if (std::any_of(m_updates.begin(), m_updates.end(), SameClient(update))) return;
    m_updates.push_back(
        {&update, engine::Ref<engine::Object>(dynamic_cast<engine::Object*>(&update))});
}

void XUpdateManager::RemoveUpdate(IUpdate& update) {
    auto it = std::find_if(m_updates.begin(), m_updates.end(), SameClient(update));
    if (it != m_updates.end()) m_updates.erase(it);
}

void XUpdateManager::Update() {
    const std::vector<Entry> snapshot = m_updates;
    for (const Entry& entry : snapshot) {
        if (!entry.life.IsNull() && !entry.life.IsValid()) continue;
        entry.client->OnUpdate();
    }
}

}  // namespace Corvel
