#include "server/RPCData.h"

#include "engine/Debug.h"
#include "sfs/Data.h"

namespace Orv {

std::string RPCData::DumpRecvData() const {
    if (!m_recvData) return {};
    const std::string dump = m_recvData->GetDump();
    // Cut after every kDumpLineChars code points: a UTF-8 character starts at any byte that is
    // not a continuation byte.
    size_t start = 0, chars = 0;
    for (size_t i = 0; i < dump.size(); ++i) {
        if ((static_cast<unsigned char>(dump[i]) & 0xC0) == 0x80) continue;
        if (chars == kDumpLineChars) {
            engine::Debug::Log(dump.substr(start, i - start));
            start = i;
            chars = 0;
        }
        ++chars;
    }
    engine::Debug::Log(dump.substr(start));
    return {};
}

}  // namespace Orv
