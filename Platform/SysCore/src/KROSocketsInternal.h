#ifndef KROSocketsInternal_h
#define KROSocketsInternal_h
#include <netinet/in.h>

namespace kro_platform {
// True for an IPv4 address in 127.0.0.0/8 (network order).
inline bool IsLoopback(const in_addr& a) { return (ntohl(a.s_addr) >> 24) == 127; }
// Elapsed milliseconds on a monotonic clock.
long long MonotonicMs();
}  // namespace kro_platform
#endif
