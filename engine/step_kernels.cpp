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

namespace {

const StepKernels* choose_step_kernels() {
#if defined(__wasm_simd128__)
    return &WASM_SIMD_STEP_KERNELS;
#else
    return avx2_step_kernels_usable() ? &AVX2_STEP_KERNELS : &PORTABLE_STEP_KERNELS;
#endif
}

}  // namespace

const StepKernels* step_kernels = choose_step_kernels();
