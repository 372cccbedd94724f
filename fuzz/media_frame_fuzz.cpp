#include "core/wire/MediaFrame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Any message either fails with DecodeError or decodes to a frame that
// re-encodes to exactly the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using taluvar::MediaFrame;
    MediaFrame frame;
    try {
        frame = MediaFrame::decode({data, size});
    } catch (const MediaFrame::DecodeError&) {
        return 0;
    }
    const std::vector<uint8_t> again = frame.encoded();
    if (again.size() != size || (size != 0 && std::memcmp(again.data(), data, size) != 0)) std::abort();
    return 0;
}
