#ifndef StepText_h
#define StepText_h
// Text forms of the physical file: strings with their escapes, and reals.
#include <cstddef>
#include <string>

namespace kro_platform {

// Decodes the string starting at p (on its opening quote) into UTF-8: doubled
// quotes, "\\", \S\ (upper half of Latin-1), \P?\ (accepted and ignored),
// \X\hh, \X2\...\X0\ (UTF-16) and \X4\...\X0\ (UTF-32). Leaves p after the
// closing quote. Raises the reader's syntax error through the thrower when
// the string is unterminated and its bound error when it exceeds maxBytes.
void DecodeStepString(const char*& p, const char* end, std::string& out, size_t maxBytes);

// Appends the quoted file form of a UTF-8 string: printable ASCII as is (with
// ' and \ doubled), other characters as \X\hh, \X2\hhhh...\X0\ or
// \X4\hhhhhhhh...\X0\.
void EncodeStepString(const char* text, size_t length, std::string& out);

// Writes a real into a buffer of at least 32 bytes in the shortest form that
// reads back to the same double, always with a decimal point ("1.", "2.5",
// "1.E-05"); answers the length, 0 for not-a-number and infinities, which
// the file form cannot hold.
int FormatStepReal(double value, char* buffer);

// Error thrown by DecodeStepString.
struct StepTextError {
  bool bound;
  const char* what;
};

}  // namespace kro_platform

#endif
