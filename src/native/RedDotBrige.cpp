#include "RedDotBrige.h"


namespace Orv {

std::shared_ptr<RedDotBrige> RedDotBrige::_instance;

std::shared_ptr<RedDotBrige> RedDotBrige::Instance() {
    if (!_instance) _instance = std::make_shared<RedDotBrige>();
    return _instance;
}

void RedDotBrige::CRedDotStateCallBack(const std::optional<std::string>& jsonData) {
    auto e = std::make_shared<RedEvent>();  // a fresh record per state: a queued one is not added twice
    e->SetData(jsonData);
    Runloop::Add(e);
}

void RedDotBrige::RedEvent::Operate() {
    if (auto change = Instance()->OnRedChange) change->Invoke(_redData);
}

}  // namespace Orv
