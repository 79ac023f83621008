#pragma once

// Whether this build runs under ThreadSanitizer, which makes every memory access of ours many
// times slower and every thread hand-over dearer still. A test that drives a whole fleet through
// the window sizes its fleet down under it, so it keeps its time-out and still covers the paths.
namespace cpe::test {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

} // namespace cpe::test
