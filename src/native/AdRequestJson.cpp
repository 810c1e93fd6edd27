#include <string>

#include "native/Admob.h"
#include "sfs/Data.h"

// The ad request's JSON, kept apart from the service so it can be fuzzed on its own. The host
// reads the server library's compact form, so the request is built as one of its objects.
namespace Orv {

std::string AdInfo::ToJson() const {
    const auto obj = sfs::SFSObject::NewInstance();
    // TEXT rather than UTF_STRING: the request is never sent to the server, so the wire's
    // 32767-byte limit on short strings does not apply.
    obj->PutText("id", AdID);
    obj->PutInt("orientation", Orientation);
    obj->PutText("uid", Uid);
    obj->PutText("mediaExt", MediaExtra);
    obj->PutText("extra", Extra);
    obj->PutText("adsType", AdsType);
    obj->PutText("eventId", EventId);
    return obj->ToJson();
}

}  // namespace Orv
