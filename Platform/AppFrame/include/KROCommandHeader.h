#ifndef KROCommandHeader_h
#define KROCommandHeader_h
#include <string>
#include "KROAppFrameExport.h"

class KROCommand;

// A command header: what starts a command. It names the command's library
// and class; the command is made by the library's function "fctCreate"
// followed by the class name (or the one entered for the class in the
// command dictionary), called with the header's argument. A new header is
// made known to the frame, which owns it from then on (a header of the same
// identifier is replaced).
class KRO_APPFRAME_EXPORT KROCommandHeader {
 public:
  KROCommandHeader(const char* id, const char* library = nullptr, const char* className = nullptr,
                   void* argument = nullptr, int state = 1);
  virtual ~KROCommandHeader();
  KROCommandHeader(const KROCommandHeader&) = delete;
  KROCommandHeader& operator=(const KROCommandHeader&) = delete;

  const char* GetID() const { return _id.c_str(); }
  const char* GetLibraryName() const { return _library.c_str(); }
  const char* GetClassName() const { return _class.c_str(); }
  void* GetArgument() const { return _argument; }
  int GetState() const { return _state; }
  void SetRepeatability(int repeat) { _repeat = repeat; }
  int GetRepeatability() const { return _repeat; }
  void BecomeAvailable() { _available = 1; }
  void BecomeUnavailable() { _available = 0; }
  int IsAvailable() const { return _available; }

  virtual KROCommandHeader* Clone();
  // The framework whose resources hold the header's texts and icons.
  virtual std::string GetFW() const { return "AppFrame"; }
  virtual std::string GetResourceFile(int level) const;

  // A new command (the caller holds its creation reference), or null when the
  // header is unavailable or the creation function is not found or answers null.
  KROCommand* CreateCommand();

 protected:
  // A copy of another header (for Clone); the copy is made known to the frame.
  explicit KROCommandHeader(const KROCommandHeader* original);

 private:
  void Register();
  std::string _id, _library, _class;
  void* _argument;
  int _state, _repeat, _available;
};

#endif
