// The bus header: extension sizes and the checks of a received buffer.
#include "KROBackboneHeader.h"

#include <cstring>

#include "KROBusDescriptor.h"
#include "KROByteOrder.h"
#include "KROSockets.h"
#include "KROStatus.h"

KROBusDescriptor KROGetDefaultBus() {
  KROBusDescriptor d;
  std::memset(&d, 0, sizeof d);
  return d;
}

// The framing is read where the sockets read it (KROSocketReadFrame); this
// check adds that the buffer holds exactly the message the header announces.
uint32_t KROBackboneExtensionSize(uint32_t specifiers) { return KROSocketExtensionSize(specifiers); }

int32_t KROBackboneCheckMessage(const void* buffer, size_t length, KROBackboneMessageView* view) {
  if (!view) return E_FAIL;
  std::memset(view, 0, sizeof *view);
  KROSocketFrame frame;
  if (KROSocketReadFrame(buffer, length, &frame) != 0 || frame.total != length) return E_FAIL;
  const unsigned char* b = static_cast<const unsigned char*>(buffer);
  std::memcpy(&view->header, b, KRO_BB_HEADER_SIZE);
  std::memcpy(view->messageClass, view->header.msg, sizeof view->header.msg);
  view->messageClass[64] = 0;
  std::memcpy(view->appClass, view->header.app, sizeof view->header.app);
  view->appClass[32] = 0;
  view->specifiers = frame.specifiers;
  view->requestId = KROGetBE32(b + 20);
  view->dataOffset = KRO_BB_HEADER_SIZE + (frame.total - frame.size);
  view->dataLength = frame.size - KRO_BB_HEADER_SIZE;
  return 0;
}
