// Vector instructions beyond the build's baseline: code for them is built with target
// attributes and taken only when the CPU has them, asked once. TORVIK_NO_AVX2 set to anything
// but empty takes the baseline code as on a CPU without them, so that code is tested too.
#pragma once

#include <cstdlib>

#if defined(__x86_64__) && defined(__GNUC__)
inline bool HaveAvx2() {
    static const bool have = [] {
        const char* off = std::getenv("TORVIK_NO_AVX2");
        return !(off && *off) && __builtin_cpu_supports("avx2");
    }();
    return have;
}
#endif
