#ifndef ExchangeTestElement_h
#define ExchangeTestElement_h
// An exchange element of the engine's tests: it answers the property
// interface itself, with a name and an identifier; a writer of the tests
// raises an error on one marked so.
#include <cstring>

#include "KROExchangeInterfaces.h"

class TestElement : public KROIExchangeProperty {
  KRO_DECLARE_CLASS(TestElement)
 public:
  explicit TestElement(const char* name = "elem", int id = 7, bool raises = false)
      : name(name), id(id), raises(raises) {}
  char* GetName() override {
    char* s = new char[std::strlen(name) + 1];
    std::strcpy(s, name);
    return s;
  }
  int GetColor(int&, int&, int&) override { return 0; }
  short IsShow() override { return 1; }
  int GetType() override { return 0; }
  void GetType(KROUnicodeString&) override {}
  char* GetInfo() override { return nullptr; }
  int GetId() override { return id; }
  const char* name;
  int id;
  bool raises;
};

#endif
