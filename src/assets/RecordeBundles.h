#pragma once
// The bundle load recorder: told the name of every bundle the loader opens. It records
// nothing yet.
#include <string>

class RecordeBundles {
public:
    static void Recorde(const std::string& bundleName);
};
