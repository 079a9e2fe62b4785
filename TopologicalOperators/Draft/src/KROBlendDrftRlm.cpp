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
