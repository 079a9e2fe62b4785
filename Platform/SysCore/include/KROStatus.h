/*
 * Turns unsigned 32-bit patterns into signed result words, so that the sign alone tells failure
 * from success.
 */
#ifndef KROStatus_h
#define KROStatus_h
#include <cstdint>
// Status codes of component operations: 0 for success, negative words for failures.
typedef int32_t HRESULT;
// With the top bit set the word turns negative: 0x80004005u becomes -2147467259.
#define KRO_HR(x) (static_cast<HRESULT>(static_cast<uint32_t>(x)))
#ifndef S_OK
#define S_OK KRO_HR(0x00000000u)
#define S_FALSE KRO_HR(0x00000001u)
#define E_NOTIMPL KRO_HR(0x80004001u)
#define E_NOINTERFACE KRO_HR(0x80004002u)
#define E_FAIL KRO_HR(0x80004005u)
#define E_UNEXPECTED KRO_HR(0x8000FFFFu)
#define E_INVALIDARG KRO_HR(0x80070057u)
#define E_OUTOFMEMORY KRO_HR(0x8007000Eu)
#define STG_E_INVALIDNAME KRO_HR(0x800300FCu)
#endif
// S_FALSE, being 1, also counts as success here.
#define KRO_SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define KRO_FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif
