// Real48 on any six bytes: the value it gives encodes to bytes that give the same
// value, and any double encodes without fault to a value within range.
#include "datafiles/Real48.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    datafiles::Real48Bytes bytes{};
    for (std::size_t i = 0; i < size && i < bytes.size(); ++i) bytes[i] = data[i];
    const double v = datafiles::decodeReal48(bytes);
    if (!std::isfinite(v)) __builtin_trap();
    const double again = datafiles::decodeReal48(datafiles::encodeReal48(v));
    if (again != v) __builtin_trap();
    if (size >= 6 + sizeof(double)) {
        double any = 0;
        std::memcpy(&any, data + 6, sizeof any);
        const double encoded = datafiles::decodeReal48(datafiles::encodeReal48(any));
        if (!std::isnan(any) && !std::isnan(encoded) && std::isfinite(any) &&
            !std::isfinite(encoded))
            __builtin_trap();
    }
    return 0;
}
