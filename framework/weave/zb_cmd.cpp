// Printer command builder: positioning, colour, raster and control commands, built on the stack and
// handed to the service layer's output gate.
#include "zb_ops.h"

namespace {

constexpr uint32_t kMaxMove = 0x7FFFFFF;  // the longest move one 32-bit command carries

// Writes v's low 16 bits low byte first: Put16(p, 0x1234) stores 0x34 then 0x12. Any higher bits
// of v are dropped.
inline void Put16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// Writes the low half first, so all four bytes go out least significant first.
inline void Put32(unsigned char* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// Sets the command error in the status and returns 0, so a caller can fail with `return
// Refused(g)`. Paths that return 0 directly leave the status unchanged.
int Refused(UNI_ZB_GLOBAL* g) {
  g->status.error = ZB_ERR_COMMAND;
  return 0;
}

// Colour values of the engine planes (black, cyan, magenta, yellow, light cyan, light magenta).
constexpr uint16_t kColorLong[ZB_MAX_PLANES] = {0x0000, 0x0200, 0x0100, 0x0400, 0x0201, 0x0101};
// This table has only four entries, so the short colour command can name only the first four
// physical planes. SendColorCommand refuses the others.
constexpr uint8_t kColorShort[4] = {0, 2, 1, 4};
constexpr uint8_t kColorExt[ZB_MAX_PLANES] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};

// A null record reads as 0.
uint16_t Value16(const ZB_CMD_PARAM* p) { return p ? p->w[0] : 0; }

}  // namespace

int UniversalKOVR(UNI_ZB_GLOBAL* g, int command, int16_t value, const ZB_CMD_PARAM* params) {
  // Nine bytes is the length of the longest templates below: the 32-bit moves, the raster unit,
  // the second raster header and the four-byte positional forms.
  unsigned char b[9];
  uint32_t n = 0;
  // Some commands belong to only one raster set. The short colour, long colour and first raster
  // header return 0 while the extended set is on. The raster unit and second header return 0 while
  // it is off. The caller then marks the refusal.
  const bool ext = g->cmdSetting.rasterCmdExt != 0;
  const ZB_CMD_PARAM none{};
  // With no record, every template field reads as zero, so commands such as ACK and CR can be sent
  // with null.
  const ZB_CMD_PARAM& p = params ? *params : none;
  switch (command) {
    case ZB_C_COLOR:
      if (ext) return 0;
      b[0] = 0x1B; b[1] = 0x72; b[2] = p.b[0]; n = 3;
      break;
    case ZB_C_COLOR_LONG:
      if (ext) return 0;
      // Bytes 3 and 4 give, low byte first, the count of parameter bytes that follow (2 here). The
      // other templates built the same way use counts of 1, 2 or 4.
      b[0] = 0x1B; b[1] = 0x28; b[2] = 0x72; b[3] = 2; b[4] = 0; Put16(b + 5, Value16(&p)); n = 7;
      break;
    case ZB_C_DATA:
      // Raster data is not copied into b. The record's pointer and length go to the output gate
      // directly.
      return ZB_UniKOVR(g->host, command, reinterpret_cast<char*>(const_cast<unsigned char*>(p.data)), p.n, value,
                        const_cast<ZB_CMD_PARAM*>(params));
    case ZB_C_RASTER1:
      if (ext) return 0;
      b[0] = 0x1B; b[1] = 0x2E; b[2] = p.b[0]; b[3] = p.b[1]; b[4] = p.b[2]; b[5] = p.b[3]; Put16(b + 6, p.w[0]);
      n = 8;
      break;
    case ZB_C_PRINT_MODE:
      b[0] = 0x1B; b[1] = 0x28; b[2] = 0x69; b[3] = 1; b[4] = 0; b[5] = p.b[0]; n = 6;
      break;
    case ZB_C_6:
    case ZB_C_VPOS1: {
      b[0] = 0x1B; b[1] = 0x28; b[2] = command == ZB_C_6 ? 0x56 : 0x76; b[3] = 2; b[4] = 0;
      Put16(b + 5, Value16(&p));
      n = 7;
      break;
    }
    case ZB_C_8:
    case ZB_C_HPOS1:
      b[0] = 0x1B; b[1] = command == ZB_C_8 ? 0x24 : 0x5C; Put16(b + 2, Value16(&p)); n = 4;
      break;
    case ZB_C_HPOS1_1440:
    case ZB_C_14:
      b[0] = 0x1B; b[1] = 0x28; b[2] = command == ZB_C_14 ? 0x64 : 0x5C; b[3] = 4; b[4] = 0; b[5] = 0xA0; b[6] = 0x05;
      Put16(b + 7, Value16(&p));
      n = 9;
      break;
    case ZB_C_FORM_FEED:
      b[0] = 0x0C; n = 1;
      break;
    case ZB_C_CR:
      b[0] = 0x0D; n = 1;
      break;
    case ZB_C_ACK:
      b[0] = 0x1B; b[1] = 0x06; n = 2;
      break;
    case ZB_C_DOT_CONTROL:
      b[0] = 0x1B; b[1] = 0x28; b[2] = 0x65; b[3] = 2; b[4] = 0; b[5] = p.b[0]; b[6] = p.b[1]; n = 7;
      break;
    case ZB_C_RASTER_UNIT:
      if (!ext) return 0;
      b[0] = 0x1B; b[1] = 0x28; b[2] = 0x44; b[3] = 4; b[4] = 0; Put16(b + 5, p.w[0]); b[7] = p.b[0]; b[8] = p.b[1];
      n = 9;
      break;
    case ZB_C_RASTER2:
      if (!ext) return 0;
      b[0] = 0x1B; b[1] = 0x69; b[2] = p.b[0]; b[3] = p.b[1]; b[4] = p.b[2]; Put16(b + 5, p.w[0]);
      Put16(b + 7, p.w[1]);
      n = 9;
      break;
    case ZB_C_18:
    case ZB_C_VPOS2:
    case ZB_C_HPOS2:
      b[0] = 0x1B; b[1] = 0x28;
      b[2] = command == ZB_C_18 ? 0x56 : command == ZB_C_VPOS2 ? 0x76 : 0x24;
      b[3] = 4; b[4] = 0; Put32(b + 5, p.d);
      n = 9;
      break;
    default:
      return 0;
  }
  // The caller's params pointer, null included, goes along with the built bytes. The result is
  // whatever the gate returns.
  return ZB_UniKOVR(g->host, command, reinterpret_cast<char*>(b), n, value, const_cast<ZB_CMD_PARAM*>(params));
}

int SendZBPrintModeCommand(UNI_ZB_GLOBAL* g) {
  const int32_t m = g->init.printMode;
  // A print mode outside 1 to 4 sends nothing and returns 0 without setting the error status.
  if (m < 1 || m > 4) return 0;
  ZB_CMD_PARAM p{};
  p.b[0] = static_cast<uint8_t>(m);
  return UniversalKOVR(g, ZB_C_PRINT_MODE, 0, &p) ? 1 : Refused(g);
}

int SendRaster2HeadCommand(UNI_ZB_GLOBAL* g) {
  uint8_t v = 0;
  uint16_t R = 0;
  CalcRasterCmmanParam(g, &v, &R);
  ZB_CMD_PARAM p{};
  p.w[0] = 14400;
  p.b[0] = v;
  // The value is scaled by the mask count over the horizontal resolution and kept to its low byte.
  // With 2 masks at 720 dpi: 14400 x 2 / 720 = 40.
  p.b[1] = static_cast<uint8_t>((14400u * static_cast<uint32_t>(ZbMaskCount(g)) / g->init.hRes) & 0xFF);
  return UniversalKOVR(g, ZB_C_RASTER_UNIT, 0, &p) ? 1 : Refused(g);
}

int SendVPosCommand(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  return g->cmdSetting.vPosLong ? SendVPos2Command(g, head) : SendVPos1Command(g, head);
}

// The distance from the position already sent to the pass. The head only moves down the page, and
// never further than the printer's position field reaches.
static int MoveDistance(UNI_ZB_GLOBAL* g, HEAD_REC* head, int64_t* target, int64_t* d) {
  *target = int64_t{head->top} + g->init.topOffset;
  *d = *target - g->status.vPos;
  // Example: top 100, top offset 20 and vPos 90 give target 120 and d 30. A target behind vPos or
  // a move past kMaxMove is refused. The INT32_MAX bound keeps the target storable in the 32-bit
  // vPos.
  if (*d < 0 || *d > kMaxMove || *target > INT32_MAX) return Refused(g);
  return 1;
}

int SendVPos2Command(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  int64_t target = 0;
  int64_t d = 0;
  if (!MoveDistance(g, head, &target, &d)) return 0;
  // A zero move sends nothing, but vPos is still set to the target below.
  if (d > 0) {
    ZB_CMD_PARAM p{};
    p.d = static_cast<uint32_t>(d);
    if (!UniversalKOVR(g, ZB_C_VPOS2, 0, &p)) return Refused(g);
  }
  g->status.vPos = static_cast<int32_t>(target);
  return 1;
}

int SendVPos1Command(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  int64_t target = 0;
  int64_t d = 0;
  if (!MoveDistance(g, head, &target, &d)) return 0;
  while (d > 0) {
    // The move goes out in pieces of at most 0x3FFF. A d of 40000 sends 16383, 16383 and 7234.
    const int64_t piece = d > 0x3FFF ? 0x3FFF : d;
    ZB_CMD_PARAM p{};
    p.w[0] = static_cast<uint16_t>(piece);
    if (!UniversalKOVR(g, ZB_C_VPOS1, 0, &p)) return Refused(g);
    d -= piece;
  }
  // vPos is updated only after every piece has been accepted.
  g->status.vPos = static_cast<int32_t>(target);
  return 1;
}

int SendACKCommand(UNI_ZB_GLOBAL* g) {
  // If ACK is disabled, or zebrin is anything other than on, this counts as success with nothing
  // sent.
  if (!g->cmdSetting.sendAck || g->init.zebrin != ZB_SEL_ON) return 1;
  return UniversalKOVR(g, ZB_C_ACK, 0, nullptr) ? 1 : Refused(g);
}

int SendCRCommand(UNI_ZB_GLOBAL* g) {
  if (!g->cmdSetting.sendCR) return 1;
  return UniversalKOVR(g, ZB_C_CR, 0, nullptr) ? 1 : Refused(g);
}

int SendRasterCommandHead(UNI_ZB_GLOBAL* g, uint32_t len, uint8_t v, uint8_t rows, int plane) {
  // The extended set takes its row count from CalcRasterCmmanParam and its colour from the plane,
  // so v and rows go unused there. The first set ignores plane.
  if (g->cmdSetting.rasterCmdExt) return SendRasterCommand2Head(g, len, plane);
  return SendRasterCommand1Head(g, len, v, rows);
}

int SendRasterCommand2Head(UNI_ZB_GLOBAL* g, uint32_t len, int plane) {
  uint8_t v = 0;
  uint16_t R = 0;
  CalcRasterCmmanParam(g, &v, &R);
  const int q = ZbPhysicalPlane(g, plane);
  // A plane that maps outside the table is refused before kColorExt is indexed.
  if (q < 0 || q >= ZB_MAX_PLANES) return Refused(g);
  return SendRasterHeader2(g, len, kColorExt[q], R);
}

int SendRasterHeader2(UNI_ZB_GLOBAL* g, uint32_t len, uint8_t colour, uint16_t rows) {
  const int32_t P = ZbMaskCount(g);
  // Width is counted in mask-count units: len 1440 with 2 masks gives 720. A mask count of 0 or
  // below leaves len unchanged.
  const uint32_t n = P > 0 ? len / static_cast<uint32_t>(P) : len;
  if (n > 0xFFFF || rows == 0 || n == 0) return Refused(g);
  ZB_CMD_PARAM p{};
  p.b[0] = colour;
  p.b[1] = static_cast<uint8_t>(g->setting.compressOn);
  p.b[2] = static_cast<uint8_t>(g->init.bitsPerDot);
  p.w[0] = static_cast<uint16_t>(n);
  p.w[1] = rows;
  return UniversalKOVR(g, ZB_C_RASTER2, 1, &p) ? 1 : Refused(g);
}

int SendRasterCommand1Head(UNI_ZB_GLOBAL* g, uint32_t len, uint8_t v, uint8_t rows) {
  const int32_t P = ZbMaskCount(g);
  // Bytes become dots spread across the masks: 360 bytes with 2 masks give 360 x 8 / 2 = 1440. The
  // product is computed in 64 bits.
  const uint64_t w = uint64_t{len} * 8 / static_cast<uint64_t>(P > 0 ? P : 1);
  if (w > 0xFFFF) return Refused(g);
  // The header gives a pass's dot pitch in whole 1/3600 inch in one byte: a pitch it cannot give (one
  // 1440 or 2880 dpi column) would print the band at another pitch.
  const uint32_t pitch = 3600u * static_cast<uint32_t>(P > 0 ? P : 0);
  // With 2 masks at 1440 dpi the pitch byte is 7200 / 1440 = 5. A mask count of 0 or below gives
  // pitch 0, which passes both tests and sends a pitch byte of 0. An hRes of 0 is refused before
  // any division.
  if (g->init.hRes == 0 || pitch % g->init.hRes != 0 || pitch / g->init.hRes > 0xFF) return Refused(g);
  ZB_CMD_PARAM p{};
  p.b[0] = static_cast<uint8_t>(g->setting.compressOn);
  p.b[1] = v;
  p.b[2] = static_cast<uint8_t>(pitch / g->init.hRes);
  p.b[3] = rows;
  p.w[0] = static_cast<uint16_t>(w);
  return UniversalKOVR(g, ZB_C_RASTER1, 1, &p) ? 1 : Refused(g);
}

int SendRasterCommandData(UNI_ZB_GLOBAL* g, HEAD_REC*, uint32_t n, const unsigned char* data, int row) {
  if (n > 0xFFFF) return Refused(g);
  uint8_t v = 0;
  uint16_t R = 0;
  CalcRasterCmmanParam(g, &v, &R);
  ZB_CMD_PARAM p{};
  p.data = data;
  p.n = n;
  // Every row before the last of the R rows goes with value 1, and the last row with 0. For R = 3,
  // rows 0 to 2 get 1, 1, 0.
  return UniversalKOVR(g, ZB_C_DATA, row < R - 1 ? 1 : 0, &p) ? 1 : Refused(g);
}

int SendDotControlCommand(UNI_ZB_GLOBAL* g, uint16_t x) {
  const int32_t dot = g->init.dotSize;
  // A dot size outside 0 to 4 returns 0 without setting the error status.
  if (dot < 0 || dot > 4) return 0;
  ZB_CMD_PARAM p{};
  // Away from 1440 dpi, x is scaled by the integer ratio 1440 / vRes: x = 3 at vRes 720 gives 6.
  // Only the low byte is sent.
  const uint32_t a = g->init.hRes == 1440 ? x : uint32_t{x} * (1440u / g->init.vRes);
  p.b[0] = static_cast<uint8_t>(a & 0xFF);
  p.b[1] = static_cast<uint8_t>(dot);
  return UniversalKOVR(g, ZB_C_DOT_CONTROL, 0, &p) ? 1 : Refused(g);
}

int SendHPosCommand(UNI_ZB_GLOBAL* g, uint32_t pos) {
  return g->cmdSetting.hPosLong ? SendHPos2Command(g, pos) : SendHPos1Command(g, pos);
}

int SendHPos2Command(UNI_ZB_GLOBAL* g, uint32_t pos) {
  // With no offset and no position, nothing is sent and the call succeeds.
  if (g->init.leftOffset == 0 && pos == 0) return 1;
  uint64_t a = uint64_t{pos} + g->init.leftOffset;
  // At 1440 dpi, unless positions are marked as not rescaled, the offset is multiplied by the
  // integer ratio hRes / vRes. Pos 100, offset 50 and vRes 720 give 100 + 2 x 50 = 200.
  if (!g->cmdSetting.hPosNoScale && g->init.hRes == 1440)
    a = uint64_t{pos} + uint64_t{static_cast<uint32_t>(g->init.hRes / g->init.vRes)} * g->init.leftOffset;
  // A position past kMaxMove sends nothing and returns 0 with the status unchanged.
  if (a > kMaxMove) return 0;
  ZB_CMD_PARAM p{};
  p.d = static_cast<uint32_t>(a);
  return UniversalKOVR(g, ZB_C_HPOS2, 0, &p) ? 1 : Refused(g);
}

int SendHPos1Command(UNI_ZB_GLOBAL* g, uint32_t pos) {
  if (g->init.leftOffset == 0 && pos == 0) return 1;
  const bool fine = g->init.hRes == 1440;
  // At 1440 dpi this form always doubles the offset, regardless of vRes or hPosNoScale.
  uint64_t a = fine ? uint64_t{pos} + 2 * uint64_t{g->init.leftOffset} : uint64_t{pos} + g->init.leftOffset;
  const int cmd = fine ? ZB_C_HPOS1_1440 : ZB_C_HPOS1;
  for (;;) {
    // The nonzero total is sent in pieces of at most 0x3FFF, and at least one piece is always
    // sent. A total of 20000 sends 16383, then 3617.
    const uint64_t piece = a > 0x3FFF ? 0x3FFF : a;
    ZB_CMD_PARAM p{};
    p.w[0] = static_cast<uint16_t>(piece);
    if (!UniversalKOVR(g, cmd, 0, &p)) return Refused(g);
    a -= piece;
    if (a == 0) return 1;
  }
}

int SendColorCommand(UNI_ZB_GLOBAL* g, int plane) {
  ZB_CMD_PARAM p{};
  // The long form accepts any of the ZB_MAX_PLANES physical planes; the short form below accepts
  // only the first four.
  if (g->cmdSetting.colorCmdLong) {
    const int q = ZbPhysicalPlane(g, plane);
    if (q < 0 || q >= ZB_MAX_PLANES) return Refused(g);
    p.w[0] = kColorLong[q];
    return UniversalKOVR(g, ZB_C_COLOR_LONG, 0, &p) ? 1 : Refused(g);
  }
  const int q = ZbPhysicalPlane(g, plane);
  if (q < 0 || q >= 4) return Refused(g);
  p.b[0] = kColorShort[q];
  return UniversalKOVR(g, ZB_C_COLOR, 0, &p) ? 1 : Refused(g);
}
