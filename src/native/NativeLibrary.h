#pragma once
// The native core library "zaruzer", loaded at run time: the library on the first call of any
// entry point, each entry point at its own first call, both kept for the rest of the process and
// safe to reach from any thread (the library's threads resolve the dictionary entries too). The
// forwarders below, one per entry of the list, throw std::runtime_error naming the library or
// the entry point with the loader's own text when either cannot be found.
#include <optional>
#include <string>

#include "zaruzer/Entries.h"

namespace Orv {

struct CoreDLLName {
    static constexpr const char* ZARUzerDLL = "zaruzer";
};

class NativeLibrary {
public:
    // The file the loader asks for: "libzaruzer.so", found by the loader's own search.
    static std::string DefaultFile();
    // Points the loader at another file (tests: a missing file, an empty shared object). Drops
    // what was loaded and resolved; call it while no other thread uses the library.
    static void SetFile(const std::string& file);
    static std::string File();

    // The address of an exported symbol of the library, loading it first; throws when either is
    // missing. Optional symbols (the stand-in's control exports) give null instead.
    static void* Symbol(const char* name);
    static void* OptionalSymbol(const char* name);

    // Resolution of the list's entries, cached by their place in the list.
    static void* Entry(int index, const char* name);
};

namespace zaruzer {
#define ORV_ZARUZER_DECLARE(name, result, params, args) result name params;
ZARUZER_ENTRIES(ORV_ZARUZER_DECLARE)
#undef ORV_ZARUZER_DECLARE

// A returned text copied into a std::string and the library's copy freed; null stays null.
std::optional<std::string> TakeText(char* text);
}  // namespace zaruzer

}  // namespace Orv
