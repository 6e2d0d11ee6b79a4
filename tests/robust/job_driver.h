// A host for the robustness harnesses: runs one whole job through a plug-in's five exports into a stream
// that records what reaches it and can refuse the n-th write, and reports every export's code.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "../e2e/entry_points.h"
#include "../e2e/time_stamps.h"
#include "libprt.h"

namespace robust {

using Exports = EntryPoints;

// A print-mode family of a plug-in: pixel format, source resolution and the keywords that pick one row.
struct Family {
  const char* name;
  const char* format;  // COLOR or MONO
  const char* resolution;
  const char* mediaType;
  const char* level;
  const char* highSpeed;
  const char* bin = "AUTO";          // paper source
  const char* colourMode = "PHOTO";  // AUTO: every band goes with an attribute plane, through libprt_out_at
  int pages = 1;                     // a second page takes other paths on continuous paper
  const char* weave = "OFF";         // the weave keyword, read by the models that offer the choice
};
// A plug-in and the print-mode families the harnesses run it in (job_driver.cpp says how they are chosen).
struct Model {
  const char* plugin;  // the deliverable's name, as in "plugin_a.so"
  std::vector<Family> families;
  // Classes of print-mode row (alloc_fault_test.cpp names them) that no family runs, because the code
  // they run is reached by the families' loops already (measured as job_driver.cpp says).
  std::vector<const char*> reachedElsewhere = {};
};
const std::vector<Model>& Models();

// A family of one model, as a test parameter.
struct ModelFamily {
  size_t model;
  size_t family;
  const Model& Of() const { return Models()[model]; }
  const Family& Mode() const { return Models()[model].families[family]; }
};
// Every family of every model, in order.
std::vector<ModelFamily> AllFamilies();
// A test name for a family: plug-in and index.
std::string FamilyName(const ModelFamily& f);

// What the host's stream received, write by write.
struct Sink {
  std::string bytes;
  long writes = 0;        // writes seen, refused ones included
  long failAt = 0;        // write to refuse, counting from 1; 0 refuses none
  long writesAfterFailure = 0;
  char buffer[1 << 16];   // the stream's buffer
};
// A stream into the sink; the caller closes it with fclose.
FILE* OpenSink(Sink* sink);

// How the host goes on after an export reports a failure.
enum class OnFailure {
  End,      // ends the job at once, as a careful host does
  Carry,    // calls the rest of the job anyway, then ends it
};

struct JobResult {
  std::vector<int> codes;  // one per export called, in order
  // Per code: a page start or end on continuous paper, which goes on with the one page and sets the job's
  // status to success.
  std::vector<bool> continuousPage;
  bool handed = false;     // libprt_init handed out a handle (so libprt_end was called)
  // The first non-zero code, or 0.
  int FirstFailure() const;
  // A code of 0 after a failure that no page start or end on continuous paper has reset since.
  bool SuccessAfterFailure() const;
};

// One job: init; the family's pages, each of `bands` bands of `bandLines` lines and a page end; end.
struct JobShape {
  int width = 72;       // printable width and band width, source pixels
  int length = 240;     // printable length, source lines
  int bands = 3;
  int bandLines = 8;
};

// The job record of a family's job.
LIBPRT_JOB_PARAM JobOf(const Family& family, FILE* stream, const JobShape& shape = {});

JobResult RunJob(const Exports& x, const Family& family, FILE* stream, OnFailure mode, const JobShape& shape = {});

}  // namespace robust
