// plugin_i's generated colour data through its colour matching: every print-mode row of both tables, in
// every colour mode, finds its index row and colour table in plugin_i's own resources, and the table it
// gets names a dot-size table of the form its dot grid and depth read.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "colour.h"
#include "job_support.h"
#include "lut_format.h"
#include "printer_param.h"
#include "service.h"

namespace {
using itest::Job;
using itest::Record;

const char* Keyword(int list, int value) {
  for (const CONV_ENTRY* e = plugin_i::master_param_list[list]; e->name; ++e)
    if (e->value == value) return e->name;
  return nullptr;
}

// The colour and halftone records of a page as plugin_i's halftone stage fills them from the job's
// resolved table outputs and its print-mode row.
struct PageRecords {
  CMM_INFO cmm;
  HT_INFO ht;
};

PageRecords Records(const plugin_i::tagPRTSTRUCT3& rec, const PRINT_MODE_ROW& row, int docType) {
  const plugin_i::CPrinterParam pp(&rec);
  const plugin_i::tagPRTPARAMSTRUCT& p = pp.Param();
  const int colourType = rec.common.prtFormat != 0 ? 1 : 0;
  PageRecords r{};
  r.ht.method = CM_HT_ED;
  r.ht.input_kind = colourType ? p.halftoneParam[0] : 0;
  r.ht.colour = p.pageParam[2] != -1 ? p.pageParam[2] : colourType;
  r.ht.h_res = row.prtResX;
  r.ht.v_res = row.prtResY;
  r.ht.bits_per_dot = p.pageParam[1] != -1 ? p.pageParam[1] : row.bitsPerPixel;
  r.cmm.sub_type = p.pageParam[0] != -1 ? p.pageParam[0] : 0;
  r.cmm.media = p.cmMediaCode;
  r.cmm.doc_type = docType;
  return r;
}

// The colour chain over the profile's resources: the chosen table's id, or the code that stopped it.
struct Built {
  int32_t rc;
  int32_t table;
  int32_t dotTable;
};

Built Build(const PageRecords& r) {
  const ModelProfile& profile = plugin_i::profile;
  void* handle = nullptr;
  int32_t next = 0;
  Built b{CmNewVariant(&r.cmm, &r.ht, profile.colourVariant, &next, &handle), 0, 0};
  while (b.rc == CM_OK && next != -1) {
    const void* resource = GetLut(&profile, next);
    if (!resource) {
      b.rc = -1;
      break;
    }
    if (next != 0) b.table = next;
    b.rc = CmSetResource(handle, resource, &next);
  }
  if (b.rc == CM_OK) {
    const LUT_STRUCT* lut = CmGetLut(handle);
    // Kind-1 trailers name one dot-size table for colour and mono jobs.
    EXPECT_EQ(lut->trailer[lutfmt::kTrailerKindAt], 1);
    b.dotTable = lut->trailer[lutfmt::kTrailerDotTableAt] | lut->trailer[lutfmt::kTrailerDotTableAt + 1] << 8;
  }
  CmDelete(handle);
  return b;
}

const std::set<int> kVersion2 = {212, 213, 230, 231, 232, 236};
const std::set<int> kTriples = {210, 211, 225, 226};

TEST(PluginIColourData, EveryRowAndColourModeFindsItsTable) {
  const int docTypes[] = {CM_DOC_PHOTO, CM_DOC_GRAPH, CM_DOC_NONE};  // AUTO builds a GRAPH and a PHOTO pair
  std::set<int> tablesUsed, dotTablesUsed;
  for (const plugin_i::PRINT_MODE_TABLE_I* table : {&plugin_i::colour_print_modes, &plugin_i::mono_print_modes}) {
    const bool colourTable = table == &plugin_i::colour_print_modes;
    for (int i = 0; i < table->count; ++i) {
      const PRINT_MODE_ROW& row = table->rows[i].base;
      Job job;
      job.format = colourTable ? "COLOR" : "MONO";
      job.media = Keyword(LIST_MEDIA_TYPE, row.mediaType);
      job.level = Keyword(LIST_LEVEL, row.level);
      const std::string res = std::to_string(row.srcRes);
      job.resolution = res.c_str();
      job.weave = Keyword(plugin_i::LIST_WEAVE, row.speedAdd);
      job.highSpeed = row.speedGate == 1 ? "ON" : "OFF";
      SCOPED_TRACE(std::string(job.format) + " row " + std::to_string(i) + " " + job.media + " " + res + " " +
                   job.level);
      const plugin_i::tagPRTSTRUCT3 rec = Record(job);
      const bool colourJob = rec.common.prtFormat != 0;  // colour-forced mono rows too
      EXPECT_EQ(colourJob, colourTable || table->rows[i].colourForce == 1);
      for (int doc : docTypes) {
        SCOPED_TRACE(doc);
        const PageRecords r = Records(rec, row, doc);
        const Built b = Build(r);
        ASSERT_EQ(b.rc, CM_OK);
        tablesUsed.insert(b.table);
        dotTablesUsed.insert(b.dotTable);
        // Grey input and GRAPH on plain paper read the PHOTO tables; other GRAPH and NONE pages the BASE ones.
        const bool photo = doc == CM_DOC_PHOTO || !colourJob || (r.cmm.media == 0 && doc == CM_DOC_GRAPH);
        EXPECT_EQ(b.table < 40, photo) << b.table;
        const int bits = r.ht.bits_per_dot;
        const bool code18 = bits == 18;
        EXPECT_EQ(code18, colourJob && r.cmm.media == 0 && r.ht.v_res == 720 && r.ht.h_res <= 720);
        // The dot-size table's form follows the grid and depth its chain reads it at.
        const int h = r.ht.h_res;
        if (code18 || bits == 1 || h == 2880 || (colourJob && h == 1440)) {
          EXPECT_EQ(kVersion2.count(b.dotTable), 1u) << b.dotTable;
        } else if (!colourJob && h != 1440 && !(h == 360 && r.ht.v_res == 180)) {
          EXPECT_EQ(kTriples.count(b.dotTable), 1u) << b.dotTable;
        }
      }
    }
  }
  // Every shipped table and dot-size table is reached.
  EXPECT_EQ(tablesUsed, (std::set<int>{10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 23, 24, 25, 27,
                                       40, 41, 42, 43, 44, 45, 46, 48, 49, 50, 51, 53, 54, 55, 57}));
  EXPECT_EQ(dotTablesUsed, (std::set<int>{210, 211, 212, 213, 225, 226, 230, 231, 232, 236}));
}

// The BASE tables carry a neutral table that moves real pages: rising from 0 to 255, smooth, and not the
// identity; the index text is version 300 with HT-ID 200 on every row.
TEST(PluginIColourData, NeutralTablesAndIndexText) {
  for (int id : {40, 41, 42, 43, 44, 45, 46, 48, 49, 50, 51, 53, 54, 55, 57}) {
    SCOPED_TRACE(id);
    const auto* t = static_cast<const uint8_t*>(GetLut(&plugin_i::profile, id));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t[lutfmt::kKindAt], lutfmt::kKindBaseNeutral);
    const uint8_t* neutral = t + lutfmt::BodySize(17, 4, lutfmt::kKindBaseNeutral) - lutfmt::kNeutralTableSize;
    EXPECT_EQ(neutral[0], 0);
    EXPECT_EQ(neutral[255], 255);
    int differ = 0;
    for (int v = 1; v < 256; ++v) {
      EXPECT_GE(neutral[v], neutral[v - 1]);
      EXPECT_LE(neutral[v] - neutral[v - 1], 2);
      differ += neutral[v] != v;
    }
    EXPECT_GT(differ, 200);
  }
  const auto* text = static_cast<const char*>(GetLut(&plugin_i::profile, 0));
  ASSERT_NE(text, nullptr);
  const std::string s(text);
  EXPECT_NE(s.find("\r\n//300\t"), std::string::npos);
  int rows = 0;
  for (size_t at = s.find("\t200\tED\t"); at != std::string::npos; at = s.find("\t200\tED\t", at + 1)) ++rows;
  EXPECT_EQ(rows, 48);
}

}  // namespace
