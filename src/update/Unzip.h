#pragma once
// One archive extraction job: reports its progress and its end to scripts.
#include <cstdint>
#include <memory>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {

class Unzip : public std::enable_shared_from_this<Unzip> {
public:
    ORV_CALLBACK_TYPE(OnUnzipProgress, "Orv.Unzip.OnUnzipProgress",
                      void(std::shared_ptr<Unzip> unzip, int32_t curCount, int32_t totalCount));
    ORV_CALLBACK_TYPE(OnUnzipFinish, "Orv.Unzip.OnUnzipFinish", void(std::shared_ptr<Unzip> unzip, ErrorPtr error));

    // Each may be null (no callback).
    std::shared_ptr<OnUnzipProgress> OnUnzipProgressCallback;
    std::shared_ptr<OnUnzipFinish> OnUnzipFinishCallback;
};

}  // namespace Orv
