#pragma once
#include <span>
#include <string>
#include <string_view>

namespace shell {

// Type of a served body: ".svg" by the extension alone; otherwise by recognising the body
// (images, fonts, PDF, MP4), then by the extension table; unknown extensions are "text/html".
std::string content_type_for(std::string_view path, std::span<const unsigned char> head);

// The recognised format of a body's first bytes, or "" when none is recognised.
std::string_view sniff_content_type(std::span<const unsigned char> head);

}  // namespace shell
