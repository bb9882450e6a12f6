// SHA-256, for the salted code hashes the server keeps instead of codes.
#pragma once

#include <string>

namespace varnix {

// Lower-case hex digest of the bytes.
std::string Sha256Hex(const std::string &bytes);

} // namespace varnix
