#ifndef KROStackTrace_h
#define KROStackTrace_h
#include <string>
#include <vector>

#include "KROSysCoreExport.h"

// The call stack of the calling thread, taken when the object is built:
// frame 1 is the function that built it (the first one outside the platform
// core library), then its caller, and so on (at most MaxFrames frames). Frame
// texts name the library, the symbol when it is exported and the address.
class KRO_SYSCORE_EXPORT KROStackTrace {
 public:
  enum { MaxFrames = 128 };
  KROStackTrace();

  int GetNumberOfFrames() const { return static_cast<int>(_frames.size()); }
  // Text of frame i (1-based); empty outside 1..count.
  std::string GetFrameText(int i) const;
  // Copies the text of frame i into buffer, cut to fit with its terminating
  // zero; answers the bytes copied (0 outside 1..count).
  int GetFrame(int i, char* buffer, int capacity) const;
  // The frames from first on, one per line.
  std::string ToString(int first = 1) const;

 private:
  std::vector<std::string> _frames;
};

#endif
