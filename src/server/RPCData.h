#pragma once
// One request to the game server and its answer, as the server channel's callbacks carry it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sfs {
class SFSObject;
}

namespace Orv {

class RPCData {
public:
    std::shared_ptr<sfs::SFSObject> m_recvData;  // null until an answer fills it
    std::optional<std::string> m_cmd;
    std::shared_ptr<sfs::SFSObject> m_sendData;  // null in a new record
    int32_t m_errorCode = 0;
    std::optional<std::string> m_errorMessage;

    const std::optional<std::string>& Cmd() const { return m_cmd; }
    void SetCmd(std::optional<std::string> v) { m_cmd = std::move(v); }
    const std::shared_ptr<sfs::SFSObject>& SendData() const { return m_sendData; }
    void SetSendData(std::shared_ptr<sfs::SFSObject> v) { m_sendData = std::move(v); }
    const std::shared_ptr<sfs::SFSObject>& RecvData() const { return m_recvData; }
    void SetRecvData(std::shared_ptr<sfs::SFSObject> v) { m_recvData = std::move(v); }
    int32_t ErrorCode() const { return m_errorCode; }
    void SetErrorCode(int32_t v) { m_errorCode = v; }
    const std::optional<std::string>& ErrorMessage() const { return m_errorMessage; }
    void SetErrorMessage(std::optional<std::string> v) { m_errorMessage = std::move(v); }

    // Writes the received object's dump to the engine log in lines of at most kDumpLineChars
    // characters (never splitting one); always returns the empty text.
    std::string DumpRecvData() const;
    static constexpr size_t kDumpLineChars = 15360;
};

}  // namespace Orv
