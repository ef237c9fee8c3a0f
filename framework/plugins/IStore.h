#pragma once
// A store service: only a kind the hub can hold for now; it has no operations.

namespace Corvel {

class IStore {
public:
    virtual ~IStore() = default;
};

}  // namespace Corvel
