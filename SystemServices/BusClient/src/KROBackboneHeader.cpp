// The bus header: extension sizes and the checks of a received buffer.
#include "KROBackboneHeader.h"

#include <cstring>

#include "KROBusDescriptor.h"
#include "KROByteOrder.h"
#include "KROStatus.h"

KROBusDescriptor KROGetDefaultBus() {
  KROBusDescriptor d;
  std::memset(&d, 0, sizeof d);
  return d;
}

uint32_t KROBackboneExtensionSize(uint32_t specifiers) {
  uint32_t n = 0;
  if (specifiers & KRO_BB_DEST_USER) n += 50;
  if (specifiers & KRO_BB_DEST_HOST) n += 256;
  if (specifiers & KRO_BB_DEST_DOMAIN) n += 16;
  return n;
}

int32_t KROBackboneCheckMessage(const void* buffer, size_t length, KROBackboneMessageView* view) {
  if (!view) return E_FAIL;
  std::memset(view, 0, sizeof *view);
  if (!buffer || length < KRO_BB_HEADER_SIZE) return E_FAIL;
  const unsigned char* b = static_cast<const unsigned char*>(buffer);
  uint16_t version = KROGetBE16(b + 0);
  uint16_t hsz = KROGetBE16(b + 2);
  uint32_t sz = KROGetBE32(b + 152);
  uint32_t bits = KROGetBE32(b + 156);
  if (version != 1 || hsz != KRO_BB_HEADER_SIZE || sz < hsz) return E_FAIL;
  // Header, extension (as the received bits give it) and data must be exactly what arrived.
  unsigned long long expected = static_cast<unsigned long long>(sz) + KROBackboneExtensionSize(bits);
  if (expected != length) return E_FAIL;
  std::memcpy(&view->header, b, KRO_BB_HEADER_SIZE);
  std::memcpy(view->messageClass, view->header.msg, sizeof view->header.msg);
  view->messageClass[64] = 0;
  std::memcpy(view->appClass, view->header.app, sizeof view->header.app);
  view->appClass[32] = 0;
  view->specifiers = bits;
  view->requestId = KROGetBE32(b + 20);
  view->dataOffset = hsz + KROBackboneExtensionSize(bits);
  view->dataLength = sz - hsz;
  return 0;
}
