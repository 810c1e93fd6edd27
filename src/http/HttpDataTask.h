#pragma once
// One HTTP request whose answer is read as text: reports the answer or the failure to scripts.
#include <memory>
#include <optional>
#include <string>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {

class HttpDataTask : public std::enable_shared_from_this<HttpDataTask> {
public:
    ORV_CALLBACK_TYPE(OnDataTaskFinish, "Orv.HttpDataTask.OnDataTaskFinish",
                      void(std::shared_ptr<HttpDataTask> task, std::optional<std::string> data, ErrorPtr error));

    // May be null (no callback).
    std::shared_ptr<OnDataTaskFinish> OnTaskFinishCallback;
};

}  // namespace Orv
