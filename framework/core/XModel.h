#pragma once
// Base of models: application state created once and fetched by type from the controller.
// A model whose constructor is not public declares `friend class Corvel::XController;`.

#include "framework/core/XObject.h"

namespace Corvel {

class XModel : public XObject {
public:
    // Loads or computes the initial state; runs once, before the model is stored.
    virtual void Init() {}

protected:
    XModel() = default;
};

}  // namespace Corvel
