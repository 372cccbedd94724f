// Streams arbitrary bytes through the line reader in pieces whose sizes come
// from the input, and checks that piecing never changes the result.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/commands/LineParser.h"

using namespace taluvar;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

std::vector<ParsedLine> run(LineParser& p, std::string_view text, const std::vector<size_t>& cuts) {
    std::vector<ParsedLine> out;
    size_t start = 0;
    for (size_t cut : cuts) {
        if (cut <= start || cut > text.size()) continue;
        for (auto& l : p.feed(text.substr(start, cut - start))) out.push_back(std::move(l));
        start = cut;
    }
    for (auto& l : p.feed(text.substr(start))) out.push_back(std::move(l));
    for (auto& l : p.flush()) out.push_back(std::move(l));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte is a cut step; the rest is the stream.
    size_t step = data[0] % 17 + 1;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<size_t> cuts;
    for (size_t i = step; i < text.size(); i += step) cuts.push_back(i);

    LineParser whole(1440, 900);
    auto expected = run(whole, text, {});
    LineParser pieces(1440, 900);
    auto got = run(pieces, text, cuts);
    check(got == expected);
    check(pieces.prose() == whole.prose());
    check(pieces.count() == static_cast<int64_t>(got.size()));
    check(pieces.buffer().empty());
    for (size_t i = 0; i < got.size(); ++i) check(got[i].index == static_cast<int64_t>(i));
    return 0;
}
