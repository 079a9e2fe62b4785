// Example host: what an application calling the libraries does.
#include <cstdio>

#include "KROError.h"

int main() {
  int status = 0;
  KRO_TRY {
    KRO_THROW(new KROInputError(1, "Example", "System"));
  }
  KRO_CATCH(KROInputError, e) {
    std::printf("caught %s: %s\n", e->IsA(), e->GetMessageText().c_str());
  }
  KRO_ENDTRY
  return status;
}
