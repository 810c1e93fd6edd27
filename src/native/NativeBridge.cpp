#include "NativeBridge.h"

namespace Orv {

namespace {
int g_registrations = 0;
}

void NativeBridge::Init() { ++g_registrations; }
int NativeBridge::RegistrationCount() { return g_registrations; }

}  // namespace Orv
