// plugin_e and plugin_f: plugin_h's threshold matrices and dot-size tables (the same head and inks).
#include <cstring>

#include "halftone_model.h"
#include "spec_list.h"

namespace htgen {
namespace {

ModelTables Derived(const char* name) {
  ModelTables m = *FindModel("plugin_h");
  m.model = name;
  m.name_space = name;
  return m;
}

}  // namespace

const ModelTables* FindDerivedModel(const char* model) { return datagen::SharedCommandModel(model, Derived); }

}  // namespace htgen
