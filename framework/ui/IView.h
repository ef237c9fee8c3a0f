/*
 * Abstract callbacks that a concrete view must all implement; every one except Init is handed the
 * shared context of the navigation entry it concerns.
 */
#pragma once
// A view's lifecycle as navigation drives it.

#include <memory>

#include "framework/core/XContext.h"

namespace Corvel {

class IView {
public:
    virtual ~IView() = default;
    virtual void Init() = 0;
    virtual void OnEnter(const std::shared_ptr<XContext>& context) = 0;
    virtual void OnExit(const std::shared_ptr<XContext>& context) = 0;
    virtual void OnPause(const std::shared_ptr<XContext>& context) = 0;
    virtual void OnResume(const std::shared_ptr<XContext>& context) = 0;
};

}  // namespace Corvel
