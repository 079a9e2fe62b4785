/*
 * Gives the workshop's command headers a class of their own, so that their resources are looked up
 * in PhaseModelUI under this class before the base class's. The constructors differ in how much
 * they pass on, with null for the class name or argument left out. Clone copies through the
 * protected constructor.
 */
#ifndef STATECommandHeader_h
#define STATECommandHeader_h
#include "KROCommandHeader.h"

// The headers of the states workshop: their texts and icons are in the
// resources of the framework "PhaseModelUI".
class STATECommandHeader : public KROCommandHeader {
 public:
  STATECommandHeader(const char* id, const char* library, int state = 1) : KROCommandHeader(id, library, nullptr, nullptr, state) {}
  STATECommandHeader(const char* id, const char* library, const char* className, int state = 1)
      : KROCommandHeader(id, library, className, nullptr, state) {}
  STATECommandHeader(const char* id, const char* library, const char* className, void* argument, int state = 1)
      : KROCommandHeader(id, library, className, argument, state) {}
  KROCommandHeader* Clone() override { return new STATECommandHeader(this); }
  std::string GetFW() const override { return "PhaseModelUI"; }
  std::string GetResourceFile(int level) const override;

 protected:
  explicit STATECommandHeader(const STATECommandHeader* original) : KROCommandHeader(original) {}
};

#endif
