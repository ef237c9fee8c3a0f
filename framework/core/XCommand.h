#pragma once
// Base of commands: a class registered under a name, made afresh for each sending.
// A command whose constructor is not public declares `friend class Corvel::XController;`.

#include "framework/core/IMessage.h"
#include "framework/core/XObject.h"

namespace Corvel {

class XCommand : public XObject {
public:
    virtual void OnExecute(const IMessage& /*message*/) {}

protected:
    XCommand() = default;
};

}  // namespace Corvel
