#pragma once

#include <string>
#include <string_view>

namespace taluvar::linux_backend {

// The text with every byte that URL syntax does not allow (spaces, quotes,
// controls, non-ASCII, a % not starting an escape) percent-encoded.
[[nodiscard]] std::string percentEncodeOutsideUrlSyntax(std::string_view text);

// Whether the text starts with a URL scheme and a colon.
[[nodiscard]] bool hasUrlScheme(std::string_view text);

// A file URL for an absolute path, each byte outside the path characters encoded.
[[nodiscard]] std::string fileUrl(std::string_view absolutePath);

}  // namespace taluvar::linux_backend
