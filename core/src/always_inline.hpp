// For the few small steps that run once per token or per block, where a
// call costs about as much as the step and the optimiser may decline to
// inline a function that large.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define ARGLINE_ALWAYS_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define ARGLINE_ALWAYS_INLINE __forceinline
#else
#define ARGLINE_ALWAYS_INLINE inline
#endif
