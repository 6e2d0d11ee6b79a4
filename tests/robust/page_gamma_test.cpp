// The page gamma reaches the colour module: every robustness family of every model prints its job with the
// models' libraries linked in, and the colour module's tag look-up is wrapped at link time, so the test
// sees every tag list the module is asked about. The models whose profile gives a page gamma (plugin_c and
// plugin_i, 180) hand a list whose gamma tag holds it; the others no gamma tag at all.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "colour.h"
#include "static_models.h"

using namespace robust;

namespace {

// What the module was asked about during one job: the values of the gamma tags of the lists it read, and
// how many of its look-ups had a list.
struct Seen {
  std::set<int32_t> gammas;
  int lists = 0;
};
Seen seen;

}  // namespace

extern "C" const void* __real_cmGetTagPointer(int32_t tag, const CM_TAG_LIST* list);
extern "C" const void* __wrap_cmGetTagPointer(int32_t tag, const CM_TAG_LIST* list) {
  if (list) {
    ++seen.lists;
    for (int32_t i = 0; i < list->count && i < CM_TAG_LIST_CAPACITY; ++i)
      if (list->entries[i].tag == CM_TAG_GAMMA) seen.gammas.insert(*static_cast<const int32_t*>(list->entries[i].data));
  }
  return __real_cmGetTagPointer(tag, list);
}

namespace {

class PageGamma : public testing::TestWithParam<ModelFamily> {};

TEST_P(PageGamma, ReachesTheColourModuleAsItsTag) {
  ASSERT_EQ(Models().size(), sizeof kStatic / sizeof kStatic[0]);
  const std::string plugin = GetParam().Of().plugin;
  const int32_t gamma = plugin == "plugin_c" || plugin == "plugin_i" ? 180 : 0;
  const Family& family = GetParam().Mode();
  SCOPED_TRACE(plugin + ", " + family.name);
  seen = {};
  Sink sink;
  FILE* f = OpenSink(&sink);
  ASSERT_NE(f, nullptr);
  const JobResult r = RunJob(kStatic[GetParam().model], family, f, OnFailure::End);
  std::fclose(f);
  ASSERT_EQ(r.FirstFailure(), 0);
  if (gamma != 0) {
    EXPECT_GT(seen.lists, 0);
    EXPECT_EQ(seen.gammas, std::set<int32_t>{gamma});
  } else {
    EXPECT_TRUE(seen.gammas.empty()) << "a gamma tag of " << *seen.gammas.begin();
  }
}

INSTANTIATE_TEST_SUITE_P(Families, PageGamma, testing::ValuesIn(AllFamilies()),
                         [](const testing::TestParamInfo<ModelFamily>& i) { return FamilyName(i.param); });

}  // namespace
