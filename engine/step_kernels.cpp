// SPDX-License-Identifier: MIT
#include "engine/step_kernels.h"

bool avx2_step_kernels_usable() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Needed when this runs before the library's own constructors.
    __builtin_cpu_init();
    // The check for AVX2 includes the operating system's saving of the
    // vector registers.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

bool avx512_step_kernels_usable() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // As for AVX2, the check includes the operating system's saving of the
    // mask and 512-bit registers.
    return avx2_step_kernels_usable() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vpopcntdq");
#else
    return false;
#endif
}

namespace {

const StepKernels* choose_step_kernels() {
#if defined(__wasm_simd128__)
    return &WASM_SIMD_STEP_KERNELS;
#else
    if (avx512_step_kernels_usable()) return &AVX512_STEP_KERNELS;
    return avx2_step_kernels_usable() ? &AVX2_STEP_KERNELS : &PORTABLE_STEP_KERNELS;
#endif
}

}  // namespace

const StepKernels* step_kernels = choose_step_kernels();
