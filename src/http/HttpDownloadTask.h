#pragma once
// One HTTP download: reports the bytes received so far and, at the end, the content or the
// failure to scripts.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {

class HttpDownloadTask : public std::enable_shared_from_this<HttpDownloadTask> {
public:
    ORV_CALLBACK_TYPE(OnTaskProgress, "Orv.HttpDownloadTask.OnTaskProgress",
                      void(std::shared_ptr<HttpDownloadTask> task, int32_t csize, int32_t size));
    ORV_CALLBACK_TYPE(OnTaskFinish, "Orv.HttpDownloadTask.OnTaskFinish",
                      void(std::shared_ptr<HttpDownloadTask> task, ErrorPtr error,
                           std::shared_ptr<std::vector<uint8_t>> cdata));

    // Each may be null (no callback).
    std::shared_ptr<OnTaskProgress> OnTaskProgressCallback;
    std::shared_ptr<OnTaskFinish> OnTaskFinishCallback;
};

}  // namespace Orv
