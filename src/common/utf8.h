#pragma once
// UTF-8 text of the model tables and files as Qt text.

#include <QString>
#include <string_view>

namespace vdx {

inline QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vdx
