#pragma once
// A fuzz input of several files in one: the text split at lines "@@" into
// at most `most` parts, the last taking the rest (the shader library's and
// the cut-scene list's targets read their inputs so).
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> FuzzParts(const std::string& text, int most) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find("\n@@\n", at);
        if (end == std::string::npos || (int)parts.size() + 1 >= most) {
            parts.push_back(text.substr(at));
            return parts;
        }
        parts.push_back(text.substr(at, end - at));
        at = end + 4;
    }
}

}  // namespace testsupport
