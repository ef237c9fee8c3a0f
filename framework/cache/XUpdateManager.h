#pragma once
// Calls registered clients once per frame, in registration order.
//
// A client that is an engine object is held by handle and skipped once destroyed; any
// other client must stay alive until it is removed.

#include <vector>

#include "engine/core/Object.h"
#include "framework/cache/IUpdate.h"
#include "framework/core/XManager.h"

namespace Corvel {

class XUpdateManager : public XManager {
public:
    void Init() override;
    // Registers the client unless it is already registered.
    void AddUpdate(IUpdate& update);
    void RemoveUpdate(IUpdate& update);

    // Calls a snapshot of the clients: one added meanwhile is first called next frame, one
    // removed meanwhile is still called this frame.
    void Update() override;

private:
    struct Entry {
        IUpdate* client;
        engine::Ref<engine::Object> life;  // empty when the client is not an engine object
    };
    std::vector<Entry> m_updates;
};

}  // namespace Corvel
