/*
 * Supplies the VDX_VERSION string and the --version text, made of the given program name, a space,
 * the version and fixed licence lines.
 */
#include "common/version.h"

#ifndef VDX_VERSION
// A build that sets no VDX_VERSION reports 0.
#define VDX_VERSION "0"
#endif

namespace vdx {

std::string_view programVersion() {
    return VDX_VERSION;
}

std::string versionText(std::string_view program) {
    std::string text(program);
    text += ' ';
    text += programVersion();
    text +=
        "\n"
        "Copyright (C) the VDX drive tool developers.\n"
        "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

}  // namespace vdx
