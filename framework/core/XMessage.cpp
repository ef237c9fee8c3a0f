/*
 * Builds a message's printable text, leaving the body to XValue's own conversion.
 */
#include "framework/core/XMessage.h"

namespace Corvel {

std::string XMessage::ToString() const {
    return "Notification Name: " + m_name + "\nBody:" + m_body.ToString() +
           "\nType:" + (m_type.empty() ? std::string("null") : m_type);
}

}  // namespace Corvel
