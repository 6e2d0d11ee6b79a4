/*
 * Tests CTarnSpooler, which buffers bytes and hands them to a host callback, raw or, in header
 * mode, behind a little-endian word holding the length and a 0x8000 flush bit. Capture records
 * each call's bytes and refuses the call whose index is failAt. Hex builds expected bytes, and
 * Thrown returns the message a lambda threw.
 */
#include <gtest/gtest.h>

#include <string>

#include "spooler.h"
#include "test_support.h"

using cmdtest::Capture;
using cmdtest::Hex;
using cmdtest::Thrown;

namespace {

// Deterministic filler; the i/251 term shifts values every 251 bytes, so chunks don't repeat with
// period 256 and a misplaced chunk fails comparison.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Little-endian word from a call's first two bytes, e.g. "FD 7F" gives 0x7FFD.
unsigned Word(const std::string& call) {
  return static_cast<unsigned char>(call[0]) | static_cast<unsigned char>(call[1]) << 8;
}

// The flush block's word is 0x800A: length 10 plus the flush bit.
TEST(Spooler, HeaderModeFlushBlockCarriesLengthAndFlushBit) {
  Capture cap;
  CTarnSpooler s(1, Capture::Callback, &cap);
  const std::string data = Pattern(10);
  s.SendData(data.data(), 10);
  EXPECT_TRUE(cap.calls.empty());
  s.Flush();
  ASSERT_EQ(cap.calls.size(), 1u);
  EXPECT_EQ(cap.calls[0], Hex("0A 80") + data);
  s.Flush();  // nothing left: no call
  EXPECT_EQ(cap.calls.size(), 1u);
}

// The buffer holds 32765 data bytes with a header and 32767 without, so a full block is one
// 32767-byte call. Filling it exactly sends nothing; the next byte pushes it out without the flush
// bit and stays buffered.
TEST(Spooler, FullBufferIsSentOnlyByTheNextByte) {
  for (int header : {1, 0}) {
    SCOPED_TRACE(header);
    Capture cap;
    CTarnSpooler s(header, Capture::Callback, &cap);
    const unsigned capacity = header ? 32765 : 32767;
    const std::string data = Pattern(capacity + 1);
    s.SendData(data.data(), capacity);
    EXPECT_TRUE(cap.calls.empty());
    EXPECT_EQ(s.Used(), static_cast<int>(capacity));
    s.SendData(data.data() + capacity, 1);
    ASSERT_EQ(cap.calls.size(), 1u);
    ASSERT_EQ(cap.calls[0].size(), 32767u);
    EXPECT_EQ(cap.calls[0], (header ? Hex("FD 7F") : std::string()) + data.substr(0, capacity));
    EXPECT_EQ(s.Used(), 1);
  }
}

TEST(Spooler, LongDataPassesThroughInChunks) {
  struct Case {
    int header;
    std::vector<size_t> sizes;
    int left;
  };
  // Header mode sends the full buffer, then each 32765-byte chunk goes straight through behind a
  // lone header call, leaving 100000 − 3×32765 = 1705 buffered. Bare mode sends three 32767-byte
  // calls and keeps 1699.
  const Case cases[] = {
      {1, {32767, 2, 32765, 2, 32765}, 1705},
      {0, {32767, 32767, 32767}, 1699},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    Capture cap;
    CTarnSpooler s(c.header, Capture::Callback, &cap);
    const std::string data = Pattern(100000);
    s.SendData(data.data(), 100000);
    ASSERT_EQ(cap.calls.size(), c.sizes.size());
    for (size_t i = 0; i < c.sizes.size(); ++i) EXPECT_EQ(cap.calls[i].size(), c.sizes[i]) << i;
    EXPECT_EQ(s.Used(), c.left);
    s.Flush();
    // Headers aside, the host sees the bytes once each and in order. A header call of its own
    // announces the pass-through chunk of the next call.
    std::string body;
    bool rawNext = false;
    for (const std::string& call : cap.calls) {
      // In bare mode every call is data; in header mode, so is the call after a lone header.
      if (!c.header || rawNext) {
        body += call;
        rawNext = false;
        continue;
      }
      const unsigned h = Word(call);
      if (call.size() == 2) {
        EXPECT_EQ(h, 0x7FFDu);
        rawNext = true;
        continue;
      }
      // With the flush bit masked off, the word equals the payload length.
      EXPECT_EQ(h & 0x7FFF, call.size() - 2);
      body += call.substr(2);
    }
    EXPECT_TRUE(body == data);
    if (c.header) {
      EXPECT_EQ(Word(cap.calls.back()), 0x8000u + c.left);
    }
  }
}

// An escape flushes pending data first, then in header mode sends a zero word and the escape code;
// bare mode sends no record.
TEST(Spooler, EscapeFlushesThenSendsItsRecordInHeaderModeOnly) {
  Capture withHeaders;
  CTarnSpooler h(1, Capture::Callback, &withHeaders);
  h.SendEscape(3);
  ASSERT_EQ(withHeaders.calls.size(), 1u);
  EXPECT_EQ(withHeaders.calls[0], Hex("00 00 03 00"));
  h.SendData("ab", 2);
  h.SendEscape(4);
  ASSERT_EQ(withHeaders.calls.size(), 3u);
  EXPECT_EQ(withHeaders.calls[1], Hex("02 80 61 62"));
  EXPECT_EQ(withHeaders.calls[2], Hex("00 00 04 00"));

  Capture bare;
  CTarnSpooler b(0, Capture::Callback, &bare);
  b.SendEscape(3);
  EXPECT_TRUE(bare.calls.empty());
  b.SendData("ab", 2);
  b.SendEscape(4);
  ASSERT_EQ(bare.calls.size(), 1u);
  EXPECT_EQ(bare.calls[0], "ab");
}

// The word is (base + length) mod 65536: 0xFFFF + 2 gives 0x0001. Base 0 with length 0 makes no
// call.
TEST(Spooler, SendHeaderWritesBasePlusLengthModulo65536) {
  Capture cap;
  CTarnSpooler s(1, Capture::Callback, &cap);
  s.SendHeader(0, 0);
  EXPECT_TRUE(cap.calls.empty());
  s.SendHeader(0xFFFF, 2);
  s.SendHeader(0x8000, 0x10);
  ASSERT_EQ(cap.calls.size(), 2u);
  EXPECT_EQ(cap.calls[0], Hex("01 00"));
  EXPECT_EQ(cap.calls[1], Hex("10 80"));
}

// The C entry point returns 1 and flushes only when the end-of-line value is exactly 1.
TEST(Spooler, SendFunctionFlushesOnlyAtEndOfLineOne) {
  for (int eol : {0, 2, -1, 1}) {
    SCOPED_TRACE(eol);
    Capture cap;
    CTarnSpooler s(0, Capture::Callback, &cap);
    char data[] = "xyz";
    EXPECT_EQ(TNSpoolerSendData(data, 3, eol, &s), 1);
    EXPECT_EQ(cap.calls.size(), eol == 1 ? 1u : 0u);
    EXPECT_EQ(s.Used(), eol == 1 ? 0 : 3);
  }
}

// A refused callback, or no callback at all, surfaces as an exception from the operation that
// sent.
TEST(Spooler, RefusedCallbackThrowsFromTheSendingOperation) {
  Capture cap;
  cap.failAt = 0;
  CTarnSpooler s(1, Capture::Callback, &cap);
  EXPECT_EQ(Thrown([&] { s.SendEscape(9); }), "Spooler Exception");
  s.SendData("a", 1);
  EXPECT_EQ(Thrown([&] { s.Flush(); }), "Spooler Exception");
  EXPECT_EQ(Thrown([&] { s.SendHeader(0, 1); }), "Spooler Exception");
  CTarnSpooler none(0, nullptr, nullptr);
  none.SendData("a", 1);
  EXPECT_EQ(Thrown([&] { none.Flush(); }), "Spooler Exception");
}

// A block the host refused is lost, and the stream ends there: nothing of it is handed over again, and no
// later byte reaches the host as if the stream went on; every later send throws without calling back.
TEST(Spooler, RefusedBlockEndsTheStream) {
  for (int header : {0, 1}) {
    SCOPED_TRACE(header);
    const std::string data = Pattern(100000);
    auto expectClosed = [&data](CTarnSpooler& s, Capture& cap, size_t calls) {
      // Accepting calls again does not reopen the stream: each send throws and the call count
      // stays unchanged.
      cap.failAt = -1;  // the host would take bytes again
      s.SendData("tail", 4);
      EXPECT_EQ(Thrown([&] { s.Flush(); }), "Spooler Exception");
      s.SendData("more", 4);
      EXPECT_EQ(Thrown([&] { s.SendEscape(3); }), "Spooler Exception");
      EXPECT_EQ(Thrown([&] { s.SendHeader(0, 1); }), "Spooler Exception");
      EXPECT_EQ(Thrown([&] { s.SendData(data.data(), 40000); }), "Spooler Exception");
      EXPECT_TRUE(s.Refused());
      EXPECT_EQ(cap.calls.size(), calls);
    };

    // The full buffer is refused.
    Capture full;
    full.failAt = 0;
    CTarnSpooler a(header, Capture::Callback, &full);
    // 30000 bytes fit the buffer; the next 30000 overflow it and force the refused send.
    a.SendData(data.data(), 30000);
    EXPECT_FALSE(a.Refused());
    EXPECT_EQ(Thrown([&] { a.SendData(data.data(), 30000); }), "Spooler Exception");
    expectClosed(a, full, 0);

    // A pass-through chunk is refused after the buffer went out.
    Capture chunk;
    // The full buffer is accepted; the second call, which starts the pass-through data, is
    // refused.
    chunk.failAt = 1;
    CTarnSpooler b(header, Capture::Callback, &chunk);
    EXPECT_EQ(Thrown([&] { b.SendData(data.data(), 100000); }), "Spooler Exception");
    ASSERT_EQ(chunk.calls.size(), 1u);
    expectClosed(b, chunk, 1);

    // A flush block is refused.
    Capture flush;
    flush.failAt = 0;
    CTarnSpooler c(header, Capture::Callback, &flush);
    c.SendData("old", 3);
    EXPECT_EQ(Thrown([&] { c.Flush(); }), "Spooler Exception");
    expectClosed(c, flush, 0);
  }
}

}  // namespace
