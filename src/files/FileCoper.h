#pragma once
// A job that copies one file or a folder tree: reports its progress and its end to scripts.
#include <cstdint>
#include <memory>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {

class FileCoper : public std::enable_shared_from_this<FileCoper> {
public:
    ORV_CALLBACK_TYPE(OnFileCoperProgress, "Orv.FileCoper.OnFileCoperProgress",
                      void(std::shared_ptr<FileCoper> fileCoper, int32_t curCount, int32_t totalCount));
    ORV_CALLBACK_TYPE(OnFileCoperFinish, "Orv.FileCoper.OnFileCoperFinish",
                      void(std::shared_ptr<FileCoper> fileCoper, ErrorPtr error));

    // Each may be null (no callback).
    std::shared_ptr<OnFileCoperProgress> OnHandleFileProgressCallback;
    std::shared_ptr<OnFileCoperFinish> OnHandleFileFinishCallback;
};

}  // namespace Orv
