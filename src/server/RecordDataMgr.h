#pragma once
// A debug recorder of exchanged objects: one dated text file in "RecordDatas" beside the
// application's data folder, one line per object. Closed unless some code opens it; the server
// channel only closes it.
#include <string>

namespace Orv {

class RPCData;

class RecordDataMgr {
public:
    static void Init();
    static void RecordSendData(const RPCData& data);
    static void RecordRecvData(const RPCData& data);
    static void Close();

    static bool IsOpen();
    static std::string FilePath();  // of the open file; empty when closed
};

}  // namespace Orv
