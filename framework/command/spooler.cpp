#include "spooler.h"

#include <cstring>

#include "messages.h"

namespace {
constexpr int kBufferSize = 0x7FFF;

void PutWord(char* at, unsigned value) {
  at[0] = static_cast<char>(value & 0xFF);
  at[1] = static_cast<char>((value >> 8) & 0xFF);
}
}  // namespace

// Its buffer is asked for on behalf of whoever creates the spooler.
PRT_ALLOC_HELPER CTarnSpooler::CTarnSpooler(int headerMode_, PrtOutputCallback callback_, void* context_)
    : callback(callback_),
      context(context_),
      headerMode(headerMode_ ? 1 : 0),
      headerSize(headerMode ? 2 : 0),
      capacity(kBufferSize - headerSize),
      bufferSize(kBufferSize) {
  buffer = static_cast<char*>(Mem_AllocFor(bufferSize, PRT_HELPER_CALLER));
  if (!buffer) throw kMemoryAllocationException;
  headerPos = buffer;
  dataPos = buffer + headerSize;
}

CTarnSpooler::~CTarnSpooler() {
  if (buffer) Mem_Free(buffer);
}

void CTarnSpooler::SendToSpoolFnc(const char* data, unsigned length) {
  // After a refused block the host's stream has a hole: no later byte may reach it as if the stream went
  // on, so every later send fails without calling back.
  if (refused || !callback) throw kSpoolerException;
  if (callback(context, const_cast<char*>(data), length) == 0) {
    refused = true;
    throw kSpoolerException;
  }
}

void CTarnSpooler::SendHeader(unsigned short base, unsigned short length) {
  if (length == 0) return;
  char word[2];
  PutWord(word, static_cast<unsigned short>(base + length));
  SendToSpoolFnc(word, 2);
}

void CTarnSpooler::SendData(const char* data, unsigned length) {
  const unsigned cap = static_cast<unsigned>(capacity);
  const unsigned held = static_cast<unsigned>(used);
  if (length <= cap - held) {
    if (length) std::memcpy(dataPos + held, data, length);
    used += static_cast<int>(length);
    return;
  }
  const unsigned first = cap - held;
  if (first) std::memcpy(dataPos + held, data, first);
  data += first;
  unsigned remainder = length - first;
  if (headerMode) PutWord(headerPos, cap);
  // The full block leaves the buffer whatever the callback answers: a failed block counts as lost and
  // is never sent again by a later flush.
  used = 0;
  SendToSpoolFnc(buffer, static_cast<unsigned>(bufferSize));
  while (remainder > cap) {
    if (headerMode) SendHeader(0, static_cast<unsigned short>(cap));
    SendToSpoolFnc(data, cap);
    data += cap;
    remainder -= cap;
  }
  if (remainder) std::memcpy(dataPos, data, remainder);
  used = static_cast<int>(remainder);
}

void CTarnSpooler::Flush() {
  if (!buffer || used == 0) return;
  if (headerMode) PutWord(headerPos, static_cast<unsigned>(used) + 0x8000u);
  const unsigned n = static_cast<unsigned>(headerSize + used);
  used = 0;  // a block the callback refused is lost, not sent again
  SendToSpoolFnc(buffer, n);
}

void CTarnSpooler::SendEscape(unsigned short code) {
  Flush();
  if (!headerMode) return;
  char record[4];
  PutWord(record, 0);
  PutWord(record + 2, code);
  SendToSpoolFnc(record, 4);
}

extern "C" int TNSpoolerSendData(char* data, unsigned length, int endOfLine, void* spooler) {
  CTarnSpooler* s = static_cast<CTarnSpooler*>(spooler);
  if (!s) return 0;
  s->SendData(data, length);
  if (endOfLine == 1) s->Flush();
  return 1;
}
