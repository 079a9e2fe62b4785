/*
 * Fills a caller's 16-byte buffer with a random version 4 UUID. The kernel supplies the bits
 * through getrandom, with /dev/urandom for whatever is left over, and the version and variant bits
 * are then stamped on top.
 */
#include "KROUuid.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Reads exactly n random bytes from the kernel; false when it cannot.
bool RandomBytes(unsigned char* out, size_t n) {
  size_t got = 0;
  for (int attempts = 0; got < n && attempts < 16; ++attempts) {
    ssize_t r = getrandom(out + got, n - got, 0);
    if (r > 0) {
      got += static_cast<size_t>(r);
    } else if (r < 0 && errno != EINTR && errno != EAGAIN) {
      break;
    }
  }
  if (got == n) return true;
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  for (int attempts = 0; got < n && attempts < 16; ++attempts) {
    ssize_t r = read(fd, out + got, n - got);
    if (r > 0) got += static_cast<size_t>(r);
    else if (r < 0 && errno != EINTR) break;
  }
  close(fd);
  return got == n;
}
}  // namespace

int getuuid(void* id) {
  if (!id) return -1;
  unsigned char* b = static_cast<unsigned char*>(id);
  if (!RandomBytes(b, 16)) {
    // A failed call leaves zeros, not a partly random id.
    std::memset(b, 0, 16);
    return -1;
  }
  // The high nibble becomes the version: 0xA7 turns into 0x47.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  return 0;
}
