#ifndef KROBusFuzzHarness_h
#define KROBusFuzzHarness_h
// The bus client's fuzz harness, shared by the fuzz target and its test.
#include <cstddef>
#include <cstdint>

// Registers the harness's message class "FuzzMsg" for the bus (its creation
// and its stream interface). Call it before the first input, after static
// initialisation (the fuzz target does it from LLVMFuzzerInitialize).
void KROBusFuzzRegister();

// Runs one input through the header checks, the socket framing, typed reads
// driven by the input and the receive path of a connection. Answers 0.
int KROBusFuzzOneInput(const uint8_t* data, size_t size);

// How many "FuzzMsg" messages had their data read whole so far.
long KROBusFuzzUnstreamedCount();

#endif
