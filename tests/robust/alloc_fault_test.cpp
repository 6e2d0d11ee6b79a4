// Allocation failures through a whole job. Every model's objects and the framework are linked into this
// program with the fault-injection copy of the service layer, whose Mem_Alloc every allocator ends in:
// for each print-mode family of each model, each allocation of the job is refused in turn, and the exports must report
// it (1 or 4), never report success afterwards, free every block and still end the job.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "exports.h"
#include "fault_hook.h"
#include "job_driver.h"
#include "job_params.h"
#include "leak_check.h"
#include "static_models.h"

using namespace robust;

namespace {

// The keyword of a model's list that stands for a value.
const char* Keyword(const ModelProfile* profile, int list, int value) {
  for (const CONV_ENTRY* e = profile->keywordLists[list]; e && e->name; ++e)
    if (e->value == value) return e->name;
  return "?";
}

// The class of a print-mode row: what picks the code its job runs.
std::string RowClass(bool colour, const PRINT_MODE_ROW& r) {
  return std::string(colour ? "colour " : "mono ") + std::to_string(r.bitsPerPixel) + " bit " +
         std::to_string(r.prtResX) + "x" + std::to_string(r.prtResY) + " from " + std::to_string(r.srcRes) +
         ((r.speedAdd & SPEED_WEAVE) ? ", weave" : "");
}
std::string TenColumnRowClass(bool colour, const plugin_i::PRINT_MODE_ROW_I& r) {
  return RowClass(colour, r.base) + (r.base.speedAdd == 2 ? ", super weave" : "") +
         (r.colourForce ? ", printed as colour" : "");
}
// The class of the row a family's job runs.
std::string FamilyRowClass(const ModelProfile* profile, const Family& f) {
  const LIBPRT_JOB_PARAM job = JobOf(f, stdout);
  tagPRTSTRUCT3 settings{};
  const PRINT_MODE_ROW* row = nullptr;
  const int code = profile->jobEntry ? profile->jobEntry->resolve(profile, &job, &settings, &row)
                                     : make_job_settings(profile, &job, &settings, &row);
  if (code != 0 || !row) return "";
  const bool colour = f.format[0] == 'C';
  if (profile != &plugin_i::profile) return RowClass(colour, *row);
  // The row is the first nine columns of a ten-column row.
  return TenColumnRowClass(colour, *reinterpret_cast<const plugin_i::PRINT_MODE_ROW_I*>(row));
}

// The classes of a model's print-mode rows. Rows of ten columns (plugin_i) add two: a weave column of 2
// (super weave) and the colour-forcing flag, whose mono jobs print as colour.
std::set<std::string> RowClasses(const ModelProfile* profile) {
  std::set<std::string> classes;
  for (const bool colour : {true, false}) {
    const PRINT_MODE_TABLE* t = colour ? profile->colourModes : profile->monoModes;
    for (int i = 0; t && i < t->count; ++i) classes.insert(RowClass(colour, t->rows[i]));
  }
  if (profile == &plugin_i::profile)
    for (const bool colour : {true, false}) {
      const plugin_i::PRINT_MODE_TABLE_I& t = colour ? plugin_i::colour_print_modes : plugin_i::mono_print_modes;
      for (int i = 0; i < t.count; ++i) classes.insert(TenColumnRowClass(colour, t.rows[i]));
    }
  return classes;
}

// What a job is run with once its keywords are resolved: its settings, the row that prints it and its pages'
// colour mode. Keywords that resolve alike (plugin_i's weave keywords often do) run the same job.
std::string ResolvedJob(const tagPRTSTRUCT3& s, const PRINT_MODE_ROW* row, const char* colourMode) {
  std::ostringstream k;
  for (const long v : {long{s.version}, long{s.srcFormat}, long{s.prtFormat}, long{s.srcRes.x}, long{s.srcRes.y},
                       long{s.prtRes.x}, long{s.prtRes.y}, long{s.paperWidth}, long{s.paperLength},
                       long{s.printAreaWidth}, long{s.printAreaLength}, long{s.printAreaWidth2},
                       long{s.printAreaLength2}, long{s.leftMargin}, long{s.topMargin}, long{s.mediaType},
                       long{s.bitsPerPixel}, long{s.copies}, long{s.speedFlags}, long{s.exFlags}, long{s.reserved},
                       long{s.bin}, long{s.mediaSize}, long{s.resetSelector}})
    k << v << ' ';
  k << static_cast<const void*>(row) << ' ' << colourMode;
  return k.str();
}

struct Refusal {
  bool onward;  // every allocation from the refused one on fails too
  OnFailure host;
  const char* what;
};
const Refusal kRefusals[] = {
    {false, OnFailure::End, "one refused, the host ends the job"},
    {false, OnFailure::Carry, "one refused, the host carries on"},
    {true, OnFailure::Carry, "all refused from then on, the host carries on"},
};

class AllocationFailure : public testing::TestWithParam<ModelFamily> {};

// The allocation sites of a job: the code that called the service layer for each block, as the
// fault-injection copy records them.
using Sites = std::set<const void*>;
Sites RecordedSites() {
  std::vector<const void*> v(64);
  long n;
  while ((n = PrtFaultSites(v.data(), static_cast<long>(v.size()))) > static_cast<long>(v.size())) v.resize(n);
  EXPECT_GE(n, 0) << "more allocation sites than the fault-injection layer keeps";
  return Sites(v.begin(), v.begin() + (n > 0 ? n : 0));
}
// A site as addr2line takes it: the file and the offset of the call within it, with the function's name
// where the dynamic symbols have it.
std::string SiteName(const void* site) {
  std::ostringstream o;
  Dl_info info{};
  if (dladdr(site, &info) && info.dli_fbase) {
    o << (info.dli_fname ? info.dli_fname : "?") << "+0x" << std::hex
      << (reinterpret_cast<uintptr_t>(site) - 1 - reinterpret_cast<uintptr_t>(info.dli_fbase));
    if (info.dli_sname) o << " (" << info.dli_sname << ")";
  } else {
    o << site;
  }
  return o.str();
}
// The sites a clean run of the job reaches.
Sites SitesOfAJob(const Exports& x, const Family& family, int* firstFailure) {
  PrtFaultReset();
  PrtFaultRecordSites(1);
  Sink sink;
  FILE* f = OpenSink(&sink);
  *firstFailure = f ? RunJob(x, family, f, OnFailure::End).FirstFailure() : -1;
  if (f) std::fclose(f);
  Sites sites = RecordedSites();
  PrtFaultReset();
  return sites;
}

}  // namespace

TEST_P(AllocationFailure, EveryAllocationOfAJob) {
  ASSERT_EQ(Models().size(), sizeof kStatic / sizeof kStatic[0]);
  const Family& family = GetParam().Mode();
  SCOPED_TRACE(std::string(GetParam().Of().plugin) + ", " + family.name);
  const Exports& x = kStatic[GetParam().model];
  PrtFaultReset();
  PrtFaultRecordSites(1);
  Sink clean;
  FILE* f = OpenSink(&clean);
  ASSERT_NE(f, nullptr);
  const JobResult ok = RunJob(x, family, f, OnFailure::End);
  std::fclose(f);
  ASSERT_EQ(ok.FirstFailure(), 0);
  const long count = PrtFaultAllocations();
  const Sites reached = RecordedSites();
  ASSERT_GT(count, 10);
  ASSERT_EQ(PrtFaultLiveBlocks(), 0);
  ASSERT_GT(clean.bytes.size(), 500u);

  int faults = 0;
  Sites refused;
  for (long n = 1; n <= count && faults < 10; ++n) {
    for (const Refusal& how : kRefusals) {
      PrtFaultReset();
      PrtFaultFailAllocation(n, how.onward);
      Sink sink;
      f = OpenSink(&sink);
      const JobResult r = RunJob(x, family, f, how.host);
      std::fclose(f);
      refused.insert(PrtFaultRefusedSite());
      const int first = r.FirstFailure();
      std::string fault;
      if (first == 0 && MaskTimeStamps(sink.bytes) != MaskTimeStamps(clean.bytes))
        fault = "success reported with a different stream";
      if (first != 0 && first != 1 && first != 4) fault = "failure reported as " + std::to_string(first);
      if (r.SuccessAfterFailure()) fault = "success reported after the failure";
      if (PrtFaultLiveBlocks() != 0) fault = std::to_string(PrtFaultLiveBlocks()) + " blocks kept after the job";
      if (!fault.empty()) {
        std::string codes;
        for (int c : r.codes) codes += std::to_string(c) + " ";
        ADD_FAILURE() << "allocation " << n << " of " << count << ", " << how.what << ": " << fault
                      << " (codes " << codes << ")";
        ++faults;
      }
    }
  }
  // Every place the job asks for a block had its request refused: a job that allocates differently from
  // run to run, or a loop that skips requests, leaves a failure path untried.
  if (faults == 0) {
    for (const void* site : reached) EXPECT_TRUE(refused.count(site)) << "never refused: " << SiteName(site);
  }
  EXPECT_FALSE(HeapHasLeaks());
}

// The families reach every allocation site that a job of any print-mode row reaches: a row whose job
// asks for a block where no family's does (and so where no loop refuses one) fails here with the row and
// the site. Together with the loops' own check that they refuse every site their job reaches, every
// allocation of a print mode's job has its failure tried. Each row's job prints two pages, on every paper
// source of the model's list (continuous paper goes on with one page) and, where the model takes
// attribute bands, a colour row's also as AUTO pages through libprt_out_at: paths that one cut-sheet page
// never takes.
TEST(Families, ReachEveryAllocationSiteOfThePrintModes) {
  ASSERT_EQ(Models().size(), sizeof kProfiles / sizeof kProfiles[0]);
  Sites families;
  for (size_t m = 0; m < Models().size(); ++m)
    for (const Family& fam : Models()[m].families) {
      int rc = 0;
      const Sites s = SitesOfAJob(kStatic[m], fam, &rc);
      ASSERT_EQ(rc, 0) << Models()[m].plugin << ", " << fam.name;
      families.insert(s.begin(), s.end());
    }
  ASSERT_GT(families.size(), 10u);
  for (size_t m = 0; m < Models().size(); ++m) {
    const ModelProfile* profile = kProfiles[m];
    SCOPED_TRACE(Models()[m].plugin);
    // The weave keywords a model reads, each of which picks rows its own way.
    std::vector<const char*> weaves = {"OFF"};
    if (profile == &plugin_i::profile)
      for (const CONV_ENTRY* e = profile->keywordLists[plugin_i::LIST_WEAVE]; e->name; ++e)
        if (std::string(e->name) != "OFF") weaves.push_back(e->name);
    std::vector<const char*> bins;
    for (const CONV_ENTRY* e = profile->keywordLists[LIST_BIN]; e && e->name; ++e) bins.push_back(e->name);
    int jobs = 0;
    std::set<std::string> resolved;
    for (const bool colour : {true, false}) {
      std::vector<const char*> colourModes = {"PHOTO"};
      if (colour && kStatic[m].out_at) colourModes.push_back("AUTO");
      // The rows as RowClasses() reads them: ten-column rows begin with the nine columns.
      std::vector<PRINT_MODE_ROW> rows;
      const PRINT_MODE_TABLE* t = colour ? profile->colourModes : profile->monoModes;
      for (int i = 0; t && i < t->count; ++i) rows.push_back(t->rows[i]);
      if (profile == &plugin_i::profile) {
        const plugin_i::PRINT_MODE_TABLE_I& ti = colour ? plugin_i::colour_print_modes : plugin_i::mono_print_modes;
        for (int i = 0; i < ti.count; ++i) rows.push_back(ti.rows[i].base);
      }
      for (const PRINT_MODE_ROW& r : rows) {
        const std::string resolution = std::to_string(r.srcRes);
        for (const char* weave : weaves)
          for (const char* bin : bins)
            for (const char* colourMode : colourModes) {
              Family row{"", colour ? "COLOR" : "MONO", resolution.c_str(),
                         Keyword(profile, LIST_MEDIA_TYPE, r.mediaType), Keyword(profile, LIST_LEVEL, r.level),
                         r.speedGate == 1 ? "ON" : "OFF", bin, colourMode, 2, weave};
              // Keywords that pick no row on their own (plugin_i's rows that its weave keyword does not
              // select, rows a paper source does not take) are left to the tests of the C-level entry
              // points and of the sources; keywords that resolve as earlier ones did run no second job.
              tagPRTSTRUCT3 settings{};
              const PRINT_MODE_ROW* picked = nullptr;
              const LIBPRT_JOB_PARAM job = JobOf(row, stdout);
              const int code = profile->jobEntry ? profile->jobEntry->resolve(profile, &job, &settings, &picked)
                                                 : make_job_settings(profile, &job, &settings, &picked);
              if (code != 0 || !resolved.insert(ResolvedJob(settings, picked, colourMode)).second) continue;
              int rc = 0;
              const Sites s = SitesOfAJob(kStatic[m], row, &rc);
              ++jobs;
              const std::string what = RowClass(colour, r) + " (" + row.mediaType + ", " + row.level + ", weave " +
                                       weave + ", " + bin + ", " + colourMode + " pages)";
              EXPECT_EQ(rc, 0) << what;
              for (const void* site : s)
                if (families.insert(site).second)
                  ADD_FAILURE() << what << " asks for a block where no family's job does: " << SiteName(site);
            }
      }
    }
    EXPECT_GT(jobs, 0);
  }
}

// Every class of print-mode row of every model has a family whose job runs a row of it, or is one whose
// code the families reach already; a class that a new model or new rows bring fails here until it is
// measured. A class listed as reached elsewhere must still be a class of the model's rows.
TEST(Families, EveryClassOfPrintModeRow) {
  ASSERT_EQ(Models().size(), sizeof kProfiles / sizeof kProfiles[0]);
  for (size_t m = 0; m < Models().size(); ++m) {
    const Model& model = Models()[m];
    const ModelProfile* profile = kProfiles[m];
    SCOPED_TRACE(model.plugin);
    std::set<std::string> run, weaves;
    bool autoPage = false;
    for (const Family& f : model.families) {
      const std::string c = FamilyRowClass(profile, f);
      ASSERT_FALSE(c.empty()) << "no row for " << f.name;
      run.insert(c);
      weaves.insert(f.weave);
      autoPage = autoPage || std::string(f.colourMode) == "AUTO";
    }
    const std::set<std::string> classes = RowClasses(profile);
    const std::set<std::string> elsewhere(model.reachedElsewhere.begin(), model.reachedElsewhere.end());
    for (const std::string& c : classes)
      EXPECT_TRUE(run.count(c) || elsewhere.count(c)) << "no family runs, and none is known to reach, " << c;
    for (const std::string& c : elsewhere) EXPECT_TRUE(classes.count(c)) << "no row of the class " << c;
    // Each weave keyword a model reads picks rows its own way; a model with attribute bands has an AUTO page.
    if (profile == &plugin_i::profile) {
      for (const CONV_ENTRY* e = profile->keywordLists[plugin_i::LIST_WEAVE]; e->name; ++e) {
        EXPECT_TRUE(weaves.count(e->name)) << "no family asks for the weave " << e->name;
      }
    }
    if (kStatic[m].out_at) {
      EXPECT_TRUE(autoPage) << "no AUTO page";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, AllocationFailure, testing::ValuesIn(AllFamilies()),
                         [](const testing::TestParamInfo<ModelFamily>& i) { return FamilyName(i.param); });
