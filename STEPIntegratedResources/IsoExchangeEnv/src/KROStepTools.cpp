// The system's header and the writing of a model's STEP file.
#include "KROStepTools.h"

#include <cstdio>

#include "KROExchangeInterfaces.h"
#include "StepFileForm.h"

int KROStepTools::WriteExchangeStructure(SdaiModel* model, SdaiString name) {
  if (!model) return 0;
  StepExchangeStructure s(model);
  s.FileDescription().Description().Append(SdaiString("NOVRA Pyx STEP Exchange"));
  StepFileName& f = s.FileName();
  f.Name(name);
  f.Author().Append(SdaiString("none"));
  f.Organization().Append(SdaiString("none"));
  f.OriginatingSystem(SdaiString("NOVRA Pyx STEP AP203"));
  char version[96];
  std::snprintf(version, sizeof version, "NOVRA Pyx Edition Release %d (IN-%d)", KRODXGetNovraLevel(), 2);
  f.PreprocessorVersion(SdaiString(version));
  f.Authorisation(SdaiString(" none"));
  // A write that fails answers 0, so that callers never report an unwritten file as written.
  return s.WriteExchangeStructure(nullptr) == 0 ? 1 : 0;
}
