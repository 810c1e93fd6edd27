#include "RecordeBundles.h"

void RecordeBundles::Recorde(const std::string& /*bundleName*/) {}
