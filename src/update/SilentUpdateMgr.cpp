#include "SilentUpdateMgr.h"

SilentUpdateMgr& SilentUpdateMgr::Instance() {
    static SilentUpdateMgr instance;
    return instance;
}

void SilentUpdateMgr::WaitUpdate(const std::string& /*fullName*/) {
    if (m_waitOpen || !m_stepRunning || !mOpenWaitCallBack) return;
    if (mOpenWaitCallBack->Invoke()) m_waitOpen = true;
}

void SilentUpdateMgr::Init() {}
