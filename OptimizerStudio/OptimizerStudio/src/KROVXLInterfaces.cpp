// The voxel-map computation interfaces and the panels' defaults.
#include "KROVXLInterfaces.h"

#include "KRODialog.h"

// Defines the identity of two interfaces and the starting values of the static KROVXLData
// settings. Each MetaObject() fetches its meta object on the first call and keeps the pointer for
// later calls, and two file-level statics make that first call while the library loads. The
// settings are static members, so there is one set for the whole process and a change made by one
// user is seen by the others.
const IID IID_KROISiVXLFreeSpace = {0xC3991CD7, 0x7876, 0x11D2, {0xBC, 0x32, 0x00, 0x60, 0x94, 0xB9, 0x3B, 0xB8}};
const IID IID_KROISiVXLThickness = {0x87A3C546, 0x7584, 0x0000, {0x02, 0x80, 0x02, 0x0C, 0xC3, 0x00, 0x00, 0x00}};

const KROMetaClass* KROISiVXLFreeSpace::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveInterfaceMetaObject("KROISiVXLFreeSpace", KROBaseUnknown::MetaObject(),
                                                                 &IID_KROISiVXLFreeSpace, "OptimizerStudio");
  return m;
}
const KROMetaClass* KROISiVXLThickness::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveInterfaceMetaObject("KROISiVXLThickness", KROBaseUnknown::MetaObject(),
                                                                 &IID_KROISiVXLThickness, "OptimizerStudio");
  return m;
}
// Kept for the side effect of its initializer: nothing reads the variable, hence the unused
// attribute that stops the compiler warning.
static const KROMetaClass* kro_reg_free_space __attribute__((unused)) = KROISiVXLFreeSpace::MetaObject();
static const KROMetaClass* kro_reg_thickness __attribute__((unused)) = KROISiVXLThickness::MetaObject();

KRO_IMPLEMENT_CLASS(KROVXLData, KROBaseUnknown, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROVXLDataVXL_EVENTEvt, KRONotification, "OptimizerStudio")

int32_t KROVXLData::Thicktype = 1;
float KROVXLData::Thick1 = 2.0f;
float KROVXLData::Thick2 = -2.0f;
float KROVXLData::NbSteps = 5.0f;
float KROVXLData::FreeSpaceGrain = 20.0f;
float KROVXLData::SilhSize = 10.0f;
uint32_t KROVXLData::SilhXplus = KROStateSet;
uint32_t KROVXLData::SilhXmoins = KROStateSet;
uint32_t KROVXLData::SilhYplus = KROStateSet;
uint32_t KROVXLData::SilhYmoins = KROStateSet;
uint32_t KROVXLData::SilhZplus = KROStateSet;
uint32_t KROVXLData::SilhZmoins = KROStateSet;
float KROVXLData::WrapSize = 10.0f;
float KROVXLData::WrapRatio = 0.1f;
uint32_t KROVXLData::UseLods = KROStateClear;
uint32_t KROVXLData::AutoUpdate = 0;
uint32_t KROVXLData::ThickConst = 0;
uint32_t KROVXLData::UseThickConst = 0;
int32_t KROVXLData::SweptFilter = 0;
int32_t KROVXLData::FreeSpaceChk = 0;
int32_t KROVXLData::FreeSpaceTyp = 0;
KRODlgProgress* KROVXLData::_Progress = nullptr;

// The text has to stay equal to the name of the event class implemented above. It is a string
// literal, so callers must not free it.
const char* KROVXLData::VXL_EVENT() { return "KROVXLDataVXL_EVENTEvt"; }
