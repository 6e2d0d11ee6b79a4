// The acceptance check of the weave engine: the bytes it sent, read back by the project's printer-stream
// decoder (which shares no code with the engine), must give exactly the dot planes it was given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "prtdecode/decode.h"
#include "weave_fixture.h"

// What the stream does not carry, from the open engine: its resolution, top offset in rasters, left
// offset in dots and the nozzle-row offset of each ink (plane skip + plane gap).
prtdecode::Geometry GeometryOf(const UNI_ZB_GLOBAL* g);

// Decodes the stream and compares it with the rasters of the page `s` describes (rasters past the page,
// or past its printable length when that is longer, are not expected back; a mirrored page is expected
// end for end). Returns the failures:
// decoder errors, dots printed twice or off the page, backward paper moves, any dot missing, added or
// changed, and ink printed that the job does not have. Empty when every dot printed exactly once, in
// its place. The decoder's report is handed out through `report` when it is given.
std::vector<std::string> CheckPage(const std::vector<uint8_t>& bytes, const prtdecode::Geometry& geometry,
                                   const PageSpec& s, const Rasters& rasters, prtdecode::Report* report = nullptr);

// Rasters the page `s` prints: its length, or its printable length when that is longer.
long PrintedRasters(const PageSpec& s);
