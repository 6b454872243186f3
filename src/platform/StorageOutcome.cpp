#include "platform/StorageOutcome.h"

#include <cerrno>

namespace platform {

StorageOutcome StorageOutcome::failed(int code, QString reason)
{
    switch (code) {
    case EACCES:
    case EPERM:
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EINVAL:
        return refused(std::move(reason));
    default:
        return later(std::move(reason));
    }
}

} // namespace platform
