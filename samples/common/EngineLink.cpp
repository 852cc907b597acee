#include "samples/common/EngineLink.h"

#include "VQXEngine.h"

namespace vqxclient {

bool LinkLost(const EngineFailure& failure)
{
    switch (failure.code) {
    case VQXE_CANNOT_OPEN_PORT:
    case VQXE_NO_LINK:
    case VQXE_NO_ECHO:
    case VQXE_PORT_NOT_OPEN:
    case VQXE_IO_ERROR:
    case VQXE_READ_ERROR:
    case VQXE_WRITE_ERROR:
    case VQXE_NETWORK_COMM:
    case VQXE_NETWORK_ERROR:
        return true;
    default:
        return false;
    }
}

} // namespace vqxclient
