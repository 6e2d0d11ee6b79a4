// Every model's exports bound to its profile as its deliverable binds them, for test programs that link
// the models' libraries: in the order of Models().
#pragma once
#include "exports.h"
#include "job_driver.h"
#include "plugin_a.h"
#include "plugin_b.h"
#include "plugin_c.h"
#include "plugin_d.h"
#include "plugin_e.h"
#include "plugin_f.h"
#include "plugin_g.h"
#include "plugin_h.h"
#include "plugin_i.h"

namespace robust {

// Each wrapper forwards to the shared prt_ routine with the model's profile as its first argument.
// Because the profile pointer is a template argument, every model gets its own plain function with
// the export's signature, which can be stored in Exports.
template <const ModelProfile* profile>
int Init(LIBPRT_HANDLE** h, const LIBPRT_JOB_PARAM* j) {
  return prt_init(profile, h, j);
}
template <const ModelProfile* profile>
int PageInit(LIBPRT_HANDLE* h, const LIBPRT_PAGE_PARAM* p) {
  return prt_page_init(profile, h, p);
}
template <const ModelProfile* profile>
int Out(LIBPRT_HANDLE* h, const LIBPRT_BAND* b) {
  return prt_out(profile, h, b);
}
template <const ModelProfile* profile>
int OutAt(LIBPRT_HANDLE* h, const LIBPRT_ATTR_BAND* b) {
  return prt_out_at(profile, h, b);
}
template <const ModelProfile* profile>
int PageEnd(LIBPRT_HANDLE* h, int abort) {
  return prt_page_end(profile, h, abort);
}
template <const ModelProfile* profile>
int End(LIBPRT_HANDLE* h) {
  return prt_end(profile, h);
}
// A model's exports, as its deliverable defines them.
template <const ModelProfile* profile>
constexpr Exports Bound() {
  // Fills the five export slots in Exports' order: init, page init, out, page end, end. The
  // attribute-band slot is left out of the initializer.
  return {Init<profile>, PageInit<profile>, Out<profile>, PageEnd<profile>, End<profile>};
}
template <const ModelProfile* profile>
constexpr Exports BoundWithAttributes() {
  // Adds OutAt as a sixth slot, for the models whose bands may carry an attribute plane.
  return {Init<profile>, PageInit<profile>, Out<profile>, PageEnd<profile>, End<profile>, OutAt<profile>};
}

// Must keep the order of Models(). page_gamma_test checks that the counts match and indexes this
// array by the family's model index.
inline const Exports kStatic[] = {
    Bound<&plugin_a::profile>(), Bound<&plugin_h::profile>(), Bound<&plugin_b::profile>(),
    Bound<&plugin_e::profile>(), Bound<&plugin_f::profile>(), Bound<&plugin_g::profile>(),
    Bound<&plugin_d::profile>(), BoundWithAttributes<&plugin_c::profile>(), BoundWithAttributes<&plugin_i::profile>(),
};

// Same order as kStatic, with one profile per entry.
inline const ModelProfile* const kProfiles[] = {&plugin_a::profile, &plugin_h::profile, &plugin_b::profile,
                                                &plugin_e::profile, &plugin_f::profile, &plugin_g::profile,
                                                &plugin_d::profile, &plugin_c::profile, &plugin_i::profile};

}  // namespace robust
