// Writes the seed corpora of the engine targets: for the weave engines, which read one input format
// (weave_fuzz.h), rows of their tables on pages of several shapes, blank, on roll paper and on broken
// tables; for the command-table interpreter (cmd_table_fuzz.cpp) every shipped table looked up each way,
// with the keys of a few jobs, a refused allocation and broken tables.
// usage: make_engine_corpus DIR   (writes DIR/weave and DIR/cmd_table)
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(int v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
};

bool Save(const std::string& dir, const std::string& name, const Bytes& s) {
  std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(s.b.data(), 1, s.b.size(), f) == s.b.size();
  return std::fclose(f) == 0 && ok;
}

// One page shape of weave_fuzz.h's ShapePage and ShapeBands.
struct Shape {
  int flags, length, printable, written, rowBytes, left;
};

bool WeaveCorpus(const std::string& dir) {
  const Shape shapes[] = {
      {0, 300, 0, 0, 40, 0},       // a whole page
      {1 | 2, 200, 120, 320, 24, 0},  // printable below the page, the host writing down to it
      {2 | 4, 260, 0, 90, 16, 37},  // the host stops early; a margin of odd dots
      {2 | 8, 150, 0, 240, 21, 5},  // lines past the page, mirrored
      {0, 1, 0, 0, 1, 0},          // the shortest page
  };
  // Kinds: exact, blank, roll paper, broken, broken and blank; bit 3 (the engine's other table set)
  // and bits 4-6 (plugin_i's header form and mode select) on some.
  const int kinds[] = {0, 2, 4, 8, 8 | 4, 16, 32 | 64, 1, 1 | 2, 1 | 8};
  bool ok = true;
  int n = 0;
  for (int row = 0; row < 24; row += 3)
    for (int k = 0; k < 10; ++k) {
      const int kind = kinds[(row + k) % 10];
      const Shape& s = shapes[(row / 3 + k) % 5];
      Bytes b;
      b.u8(kind).u8(row).u8(s.flags).u16(s.length - 1);
      if (s.flags & 1) b.u16(s.printable);  // rasters below the page
      if (s.flags & 2) b.u16(s.written);
      b.u8(s.rowBytes - 1);
      if (s.flags & 4) b.u16(s.left);
      b.u16(row * 97 + k).u16(k);
      // Bands: drawn, blank, black alone, one plane alone.
      b.u8(20).u8(0).u8(15).u8(1).u8(30).u8(2).u8(10).u8(3).u8(1).u8(25).u8(0);
      if (kind & 1) b.u8(2).u8(k).u16(1 + row).u16(k % 2 ? -1 : 0).u8(k + 3).u16(7 + row).u16(32767);
      ok &= Save(dir, "seed" + std::to_string(n++), b);
    }
  // Tables made from a description (kind bit 7; bit 3 the engine's other description): unchanged (a step
  // of 0), and with a word of a print-mode row or a move pattern stepped by one, or a nozzle spec's
  // total set afresh; a row's move type and a pattern's mask stepped by 0 lead to those fields.
  struct Change {
    int field, which, value;
  };
  const std::vector<std::vector<Change>> changes = {
      {{0, 0, 0}},
      {{0, 3 | 1 << 8, 1 << 8}},          // a print-mode row's word 1 one up
      {{1, 5 | 2 << 8, 0xFF << 8}},       // word 2 of another row one down
      {{3, 1, 1 << 8}, {4, 2, 0}},        // a move pattern's value one up, a mask unchanged
      {{6, 0, 2 * 16 + 1}},               // a nozzle spec's (segment block's) first number set to 16
      {{5, 0, 0}, {7, 1 | 1 << 8, 0}},    // divisor and a class's top offset (divisor), unchanged
      {{0, 2 | 4 << 8, 0}, {4, 15 << 8, 0}},  // a row's header move type and a header mask, unchanged
  };
  for (size_t c = 0; c < changes.size(); ++c)
    for (int row = 0; row < 12; row += 4) {
      const Shape& s = shapes[(c + static_cast<size_t>(row)) % 4];  // not the shortest page
      Bytes b;
      b.u8(128 | (c % 2 ? 8 : 0)).u8(row).u8(static_cast<int>(changes[c].size()) - 1);
      for (const Change& ch : changes[c]) b.u8(ch.field).u16(ch.which).u16(ch.value);
      b.u8(s.flags).u16(s.length - 1);
      if (s.flags & 1) b.u16(s.printable);
      if (s.flags & 2) b.u16(s.written);
      b.u8(s.rowBytes - 1);
      if (s.flags & 4) b.u16(s.left);
      b.u16(row * 31 + static_cast<int>(c)).u16(static_cast<int>(c));
      b.u8(20).u8(0).u8(15).u8(1).u8(30).u8(2).u8(10).u8(3).u8(1).u8(25).u8(0);
      ok &= Save(dir, "described" + std::to_string(c) + "-" + std::to_string(row), b);
    }
  {
    // The 480 x 240 mono row's extended start rule one up, the host writing a few lines into the
    // extended area.
    const Shape s = {1 | 2, 254, 224, 260, 1, 0};
    Bytes b;
    b.u8(128).u8(1).u8(0).u8(2).u16(2 | 6 << 8).u16(1 << 8);
    b.u8(s.flags).u16(s.length - 1).u16(s.printable).u16(s.written).u8(s.rowBytes - 1);
    b.u16(7).u16(1);
    b.u8(20).u8(0).u8(15).u8(1).u8(30).u8(2).u8(10).u8(3).u8(1).u8(25).u8(0);
    ok &= Save(dir, "described-extstart", b);
  }
  // plugin_i's description (weave_sets; kind bits 4-6 its header form and mode select): a row's second
  // set taken away, another weave's second set named, the mono two-pass row given the colour two-pass
  // row's second set, and a top offset unchanged.
  const struct {
    int kind;
    Change change;
  } setChanges[] = {
      {128 | 32, {6, 2 * 5, 0}},
      {128, {6, 2 * 3, 9}},
      {128 | 16 | 64, {6, 2 * 1, 10}},
      {128 | 32 | 64, {7, 1, 0}},
  };
  for (size_t c = 0; c < sizeof setChanges / sizeof setChanges[0]; ++c)
    for (int row = 1; row < 40; row += 9) {
      const Shape& s = shapes[(c + static_cast<size_t>(row)) % 4];
      Bytes b;
      b.u8(setChanges[c].kind).u8(row).u8(0);
      b.u8(setChanges[c].change.field).u16(setChanges[c].change.which).u16(setChanges[c].change.value);
      b.u8(s.flags).u16(s.length - 1);
      if (s.flags & 1) b.u16(s.printable);
      if (s.flags & 2) b.u16(s.written);
      b.u8(s.rowBytes - 1);
      if (s.flags & 4) b.u16(s.left);
      b.u16(row * 13 + static_cast<int>(c)).u16(static_cast<int>(c));
      b.u8(20).u8(2).u8(15).u8(0).u8(30).u8(2).u8(10).u8(1).u8(1).u8(25).u8(0);
      ok &= Save(dir, "described-sets" + std::to_string(c) + "-" + std::to_string(row), b);
    }
  return ok;
}

bool CmdTableCorpus(const std::string& dir) {
  bool ok = true;
  int n = 0;
  // The keys of a few jobs as key-value picks: small values (pick % 64 - 1) and resolutions (128..191).
  const std::vector<std::vector<int>> jobs = {
      {1, 1, 1, 131, 131, 1, 0, 0, 0, 2, 1, 1, 1, 1, 1, 1, 4, 1, 1},
      {2, 4, 2, 132, 132, 1, 2, 0, 0, 3, 2, 3, 2, 1, 2, 2, 2, 2, 1},
      {1, 47, 5, 133, 132, 2, 2, 1, 1, 3, 1, 2, 17, 1, 1, 1, 3, 1, 1},
  };
  for (int flags : {0, 1, 2})
    for (size_t j = 0; j < jobs.size(); ++j)
      for (int first = 0; first < 40; first += 8) {
        Bytes b;
        b.u8(flags).u8(static_cast<int>(j) * 3);
        for (int v : jobs[j]) b.u8(v);
        if (flags & 1) b.u8(3).u8(first).u16(2).u16(-2).u8(first + 1).u16(0).u16(9).u8(first + 2).u16(5).u16(20001);
        for (int op = 0; op < 8; ++op) b.u8(op % 3).u8(first + op);
        ok &= Save(dir, "seed" + std::to_string(n++), b);
      }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_engine_corpus DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  const std::string weave = dir + "/weave", cmd = dir + "/cmd_table";
  mkdir(weave.c_str(), 0777);
  mkdir(cmd.c_str(), 0777);
  ok &= WeaveCorpus(weave) && CmdTableCorpus(cmd);
  if (!ok) {
    std::fprintf(stderr, "make_engine_corpus: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
