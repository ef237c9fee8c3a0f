#pragma once
// The game's facade: the one process-wide framework facade, created on first access.

#include <memory>

#include "framework/core/XFacade.h"

class XGameFacade : public Corvel::XFacade {
public:
    // Created, installed as the framework's current facade and initialised on first use;
    // the instance is stored before InitFramework runs, so an access from inside it gets
    // the same object.
    static XGameFacade& Instance();

    // Forgets the instance so the next access makes a fresh one. The game never does this;
    // tests and tools that run one world after another do.
    static void ResetInstance();

    // The start-up sequence: managers, the game model, the plug-ins, the first two panels.
    void StartUp() override;

private:
    void InitPlugin();

    static std::shared_ptr<XGameFacade> m_instance;
};
