#include "DelegateFactory.h"

namespace Orv {

void DelegateFactory::Init() {}

}  // namespace Orv
