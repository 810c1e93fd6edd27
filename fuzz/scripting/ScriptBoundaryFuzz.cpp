// libFuzzer: the input's bytes choose members of the bound surface and their arguments (see
// tests/support/ScriptBoundary.h). Every call must work or raise a script error.
#include <cstddef>
#include <cstdint>

#include "ScriptBoundary.h"

// One runtime serves every input, and what the calls made (objects, scene objects, the script
// values holding them) lives on into later inputs by design: per-input leak checks would count
// it. The asan preset's test_script_boundary checks leaks over a whole run instead.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::ScriptBoundary* boundary = new testsupport::ScriptBoundary(ORV_SURFACE_TABLE);
    boundary->Run(data, size);
    return 0;
}
