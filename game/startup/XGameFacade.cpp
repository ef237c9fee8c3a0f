#include "game/startup/XGameFacade.h"

std::shared_ptr<XGameFacade> XGameFacade::m_instance;

XGameFacade& XGameFacade::Instance() {
    if (!m_instance) {
        m_instance = std::shared_ptr<XGameFacade>(new XGameFacade());
        Corvel::XFacade::SetCurrent(m_instance);
        m_instance->InitFramework();
    }
    return *m_instance;
}

void XGameFacade::ResetInstance() {
    m_instance.reset();
    Corvel::XFacade::SetCurrent(nullptr);
}
