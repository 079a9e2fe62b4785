// Stand-in for the older modeler's library of dynamic operator creators,
// loaded by name by the binding. It exports only the boolean's creator,
// whose operator shows what it was given: Run answers the boolean type and
// GetResult then the second body; the factory and journal are its own.
#include "KRODynOperators.h"

namespace {

class OlderBoolean : public KRODynBoolean {
 public:
  OlderBoolean(KROGeoFactory* factory, KRODynBooleanType type, KROBody* first, KROBody* second,
               KROPLXJournalList* journal)
      : KRODynBoolean(factory, journal), _type(type), _first(first), _second(second) {}
  void SetContactFacesForUnion(KROBody*, const KROListPtrKROFace&) override {}
  void NoSimplif() override {}
  int Run() override {
    SetResult(_first == _second ? nullptr : _second);
    return static_cast<int>(_type);
  }

 private:
  KRODynBooleanType _type;
  KROBody* _first;
  KROBody* _second;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) KRODynBoolean* KRODynCreateBooleanNOVRA(
    KROGeoFactory* factory, KRODynBooleanType type, KROBody* first, KROBody* second, KROPLXJournalList* journal) {
  return new OlderBoolean(factory, type, first, second, journal);
}
