// plugin_e and plugin_f: plugin_h's head, weaves and print classes with the printer-mode data of the
// models that share plugin_c's command code (feed-sequence type 20, mode flags 0x1805 / 0x65, 0x64, the
// wildcard indexes 10007 and 10008), FINE paper at 360 x 360; plugin_e prints nothing at 1440 x 720, so
// that class keeps its printer-mode row but gets no print-index rows.
#include <algorithm>
#include <cstring>

#include "mode_model.h"
#include "spec_list.h"

namespace modegen {
namespace {

constexpr int16_t kFine = 1;

ModelModes SharedCommandModes(const char* name) {
  const bool prints1440 = std::strcmp(name, "plugin_e") != 0;
  ModelModes m = *FindModel("plugin_h");
  m.model = name;
  m.nameSpace = name;
  m.feedSequenceType = 20;
  m.modeFlags1 = 0x1805;
  m.wildcardEntries = {18, 17};
  for (PrintClass& c : m.classes) {
    std::vector<int16_t>& media = c.media;
    if (c.hRes == 360 && c.vRes == 720) media.erase(std::remove(media.begin(), media.end(), kFine), media.end());
    if (c.hRes == 360 && c.vRes == 360) media.insert(media.begin() + 1, kFine);
    if (c.hRes == 1440) c.printIndexed = prints1440;
  }
  return m;
}

}  // namespace

const ModelModes* FindDerivedModel(const char* model) {
  return datagen::SharedCommandModel(model, SharedCommandModes);
}

}  // namespace modegen
