// A relay's load report as it comes off the network.
#include "FuzzSupport.h"
#include "services/RelayStatus.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto status = RelayStatus::decode(fuzz::bytes(data, size));
    if (status)
        fuzz::require(std::isfinite(status->load), "a decoded load is a finite number");
    return 0;
}
