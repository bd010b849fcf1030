#pragma once
// Unguessable tokens: the bridge's per-page token, the local-file listener's secret, range boundaries.
#include <string>

namespace shell {

// 128 random bits from the system's generator, as 32 lower-case hexadecimal digits.
std::string random_token();

}  // namespace shell
