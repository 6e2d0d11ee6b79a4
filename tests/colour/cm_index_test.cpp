// The LUT index text: reading words and lines, and which row a job gets.
#include <gtest/gtest.h>

#include <string>

#include "colour_internal.h"
#include "test_tables.h"

namespace {

// Each case shows how a2i handles sign and digits. A minus sign anywhere negates the result, and
// digits on either side of it still build up, so "1-2" gives -12. A letter is taken as a digit by
// its distance from '0': "12a" gives 12*10 + ('a' - '0') = 120 + 49 = 169. An empty string gives
// 0.
TEST(IndexText, A2iReadsSignAnywhere) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"", 0}, {"0", 0}, {"360", 360}, {"-5", -5}, {"5-", -5}, {"1-2", -12}, {"12a", 169}};
  for (const auto& c : cases) EXPECT_EQ(a2i(c.text), c.value) << '"' << c.text << '"';
  // stringcmp gives 0 only for an exact match and 1 otherwise. Case counts, and a prefix is not a
  // match.
  EXPECT_EQ(stringcmp("ED", "ED"), 0);
  EXPECT_EQ(stringcmp("ED", "ED2"), 1);
  EXPECT_EQ(stringcmp("ed", "ED"), 1);
}

TEST(IndexText, WordsNeverPassALineEnd) {
  // Covers the cases a word reader must stop at: leading blanks, tabs before CR LF, several empty
  // lines, and the 0x1A end-of-file byte followed by more text.
  const char* text = " \tCMM 10\t\r\n\r\n\r\nNEXT\x1A" "after";
  const char* p = text;
  char word[kIndexWordSize];
  char line[kIndexWordSize];
  get1word(&p, word, sizeof word);
  EXPECT_STREQ(word, "CMM");
  get1word(&p, word, sizeof word);
  EXPECT_STREQ(word, "10");
  // Once the line has no more words, get1word returns an empty word and leaves the cursor on the
  // '\r' instead of moving to the next line.
  get1word(&p, word, sizeof word);
  EXPECT_STREQ(word, "");
  EXPECT_EQ(*p, '\r');
  get1line(&p, line, sizeof line);  // rest of the line, then every empty line after it
  EXPECT_STREQ(line, "");
  get1word(&p, word, sizeof word);
  EXPECT_STREQ(word, "NEXT");
  get1line(&p, line, sizeof line);
  EXPECT_EQ(*p, '\x1A');  // the end-of-file byte stops the cursor
  get1word(&p, word, sizeof word);
  EXPECT_STREQ(word, "");
  // Over-long words are cut to the buffer.
  const std::string longword(300, 'x');
  // The word keeps kIndexWordSize - 1 characters plus its terminator, but the cursor still moves
  // past all 300 characters.
  p = longword.c_str();
  get1word(&p, word, sizeof word);
  EXPECT_EQ(std::string(word), std::string(kIndexWordSize - 1, 'x'));
  EXPECT_EQ(*p, '\0');
}

// Builds an index text: a model line, a blank line, the version line, a header, the given rows,
// then one list each of halftone names, media names and document names, and the closing line in
// `after`. A name's place in its list gives its index. When the media list starts with a number,
// that number is the base index.
std::string text(const char* version, const std::string& rows, const char* media = "PLAIN\tFINE\tSUPER",
                 const char* after = "//") {
  return std::string("MODEL\r\n\r\n//") + version + "\t\t\r\nCMM-ID\tHT-ID\tHalftone\r\n" + rows +
         "//0\t1\t2\r\nNO-HT\tED\tDA\tDB\r\n" + media + "\r\nPHOTO\tR-COLORI\tGRAPH\tA-COLORI\tBASE\r\n" + after +
         "\r\n";
}

struct Match {
  int32_t id;
  int32_t ht_id;
  int16_t version;
  int16_t ca;
};

// A new handle for each call, deleted before returning, so no state carries from one choice to the
// next. `bits` is compared with the rows' last column.
Match choose(const std::string& t, int media = 0, int bits = 2) {
  CMM_INFO cmm = TestCmm();
  cmm.media = media;
  HT_INFO ht = TestHt();
  ht.bits_per_dot = bits;
  void* h = nullptr;
  int32_t next = 0;
  EXPECT_EQ(CmNew(&cmm, &ht, 0, &next, &h), CM_OK);
  auto* cm = static_cast<CM_STRUCT*>(h);
  const int32_t id = cmGetLutID(cm, t.c_str());
  Match m{id, cm->ht_id, cm->index_version, cm->ca_flag};
  CmDelete(h);
  return m;
}

TEST(IndexText, RowChoice) {
  const std::string r10 = "10\t200\tED\tPLAIN\t360\t360\tPHOTO\t0\t2\r\n";
  const std::string r11 = "11\t201\tED\tPLAIN\t360\t360\tPHOTO\t0\t2\r\n";
  const struct {
    const char* what;
    std::string text;
    int media, bits;
    int32_t id, ht_id;
  } cases[] = {
      {"one row", text("300", r10), 0, 2, 10, 200},
      {"the later of two matches wins", text("300", r10 + r11), 0, 2, 11, 201},
      {"OUT_BIT compared from version 300", text("300", r10), 0, 1, 0, 0},
      {"version 200 ignores OUT_BIT", text("200", r10), 0, 1, 10, 200},
      {"HT-ID 0 becomes -1", text("300", "12\t0\tED\tFINE\t360\t360\tPHOTO\t0\t2\r\n"), 1, 2, 12, -1},
      {"media base shifts the indexes", text("300", "13\t200\tED\tFINE\t360\t360\tPHOTO\t0\t2\r\n", "20\tPLAIN\tFINE"), 21, 2, 13, 200},
      {"unknown media is media 0", text("300", "14\t200\tED\tCLOTH\t360\t360\tPHOTO\t0\t2\r\n"), 0, 2, 14, 200},
      {"blank lines between rows", text("300", r10 + "\r\n\r\n" + "15\t200\tED\tSUPER\t360\t360\tPHOTO\t0\t2\r\n"), 2, 2, 15, 200},
      {"the later of two equal names counts", text("300", "16\t200\tED\tFINE\t360\t360\tPHOTO\t0\t2\r\n", "PLAIN\tFINE\tFINE"), 2, 2, 16, 200},
      {"over-long names keep their place", text("300", "17\t200\tED\tSUPER\t360\t360\tPHOTO\t0\t2\r\n", "PLAIN\tSYNTHETIC_PAPER\tSUPER"), 2, 2, 17, 200},
      {"an over-long row name matches nothing", text("300", "18\t200\tED\tSYNTHETIC_PAPER\t360\t360\tPHOTO\t0\t2\r\n", "PLAIN\tSYNTHETIC_PAPER"), 1, 2, 0, 0},
      {"BASE rows are not PHOTO rows", text("300", "19\t200\tED\tPLAIN\t360\t360\tBASE\t0\t2\r\n"), 0, 2, 0, 0},
      {"other halftone", text("300", "20\t200\tDA\tPLAIN\t360\t360\tPHOTO\t0\t2\r\n"), 0, 2, 0, 0},
      {"text without list lines", "//300\r\nCMM\r\n10\t200\tED\tPLAIN\t360\t360\tPHOTO\t0\t2\r\n", 0, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Match m = choose(c.text, c.media, c.bits);
    EXPECT_EQ(m.id, c.id);
    // When no row matches, ht_id is not checked.
    if (c.id != 0) {
      EXPECT_EQ(m.ht_id, c.ht_id);
    }
  }
}

TEST(IndexText, VersionAndCaFlag) {
  const std::string row = "10\t200\tED\tPLAIN\t360\t360\tPHOTO\t0\t2\r\n";
  EXPECT_EQ(choose(text("300", row)).version, 300);
  // Only the hundreds digit of the version is kept, so 250 reads as 200.
  EXPECT_EQ(choose(text("250", row)).version, 200);
  EXPECT_EQ(choose(text("300", row)).ca, 0);
  // A "CA\t1" line after the lists sets ca_flag.
  EXPECT_EQ(choose(text("300", row, "PLAIN", "CA\t1")).ca, 1);
}

// More rows than the row block holds: the first 200 are kept and matched.
TEST(IndexText, RowsBeyondTheBlockAreDropped) {
  // Row i has id 1000 + i and v_res i. v_res 199 finds row 1199, the 200th row. v_res 200 would
  // need row 1200, which is past the block, so the result is 0.
  std::string rows;
  for (int i = 0; i < 250; ++i)
    rows += std::to_string(1000 + i) + "\t200\tED\tPLAIN\t360\t" + std::to_string(i) + "\tPHOTO\t0\t2\r\n";
  CMM_INFO cmm = TestCmm();
  HT_INFO ht = TestHt();
  for (int v : {199, 200}) {
    ht.v_res = v;
    void* h = nullptr;
    int32_t next = 0;
    ASSERT_EQ(CmNew(&cmm, &ht, 0, &next, &h), CM_OK);
    EXPECT_EQ(cmGetLutID(static_cast<CM_STRUCT*>(h), text("300", rows).c_str()), v == 199 ? 1199 : 0);
    CmDelete(h);
  }
}

}  // namespace
