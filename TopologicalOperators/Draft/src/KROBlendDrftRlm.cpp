// The relimitation driver of one side of a draft.
#include "KROBlendDrftRlm.h"

#include "KROError.h"
#include "KROTopOpErrors.h"

KROBlendDrftRlm::KROBlendDrftRlm(int16_t side, bool splitSkin) : KROBlendRlm(false), _side(side) {
  if (splitSkin) SetSplitSkinToRlm();
}

KROBlendDrftRlm::~KROBlendDrftRlm() = default;

int16_t KROBlendDrftRlm::GetSide() const {
  if (_side != 1 && _side != -1) (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
  return _side;
}

void KROBlendRlmInfo::Update(KROBlendRlm* relimitation, long a, long b, long c, RibType type, bool owner) {
  _relimitation = relimitation;
  _values[0] = a;
  _values[1] = b;
  _values[2] = c;
  _type = type;
  _owner = owner;
}

void KROBlendRlmInfo::DestroyBlendRlm() {
  if (_relimitation && _owner) delete _relimitation;
  _relimitation = nullptr;
}

KROBlendRlmInfo::KROBlendRlmInfo(const KROBlendRlmInfo& other)
    : _relimitation(other._relimitation), _type(other._type), _owner(false) {
  for (int i = 0; i < 3; ++i) _values[i] = other._values[i];
}

KROBlendRlmInfo& KROBlendRlmInfo::operator=(const KROBlendRlmInfo& other) {
  if (this == &other) return *this;
  DestroyBlendRlm();
  _relimitation = other._relimitation;
  for (int i = 0; i < 3; ++i) _values[i] = other._values[i];
  _type = other._type;
  _owner = false;
  return *this;
}
