/*
 * Formats an error as one line, where a missing description reads like an empty one.
 */
#include "Error.h"

namespace Orv {

std::string Error::ToString() const {
    return "Orv.Error(Domain=" + std::to_string(m_domain) + ", Code=" + std::to_string(m_code) +
           ", NativeCode=" + std::to_string(m_nativeCode) + ", Description=" + m_description.value_or("") + ")";
}

}  // namespace Orv
