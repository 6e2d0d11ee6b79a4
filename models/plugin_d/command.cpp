// plugin_d's printer-command object: the framework's decisions, remote block, end of page and end of
// document, with the start of document that plugin_c's object sends.
#include "plugin_d.h"
#include "zbcmd.h"
#include "zbcmd_c.h"

namespace plugin_d {
namespace {
class CCommand : public CZBCmd {
 public:
  using CZBCmd::CZBCmd;

  void SendStartDocCmd() override {
    plugin_c::StartDocInputs in{};
    in.job = &job;
    in.modeFlags1 = static_cast<uint16_t>(modeData.modeFlags1);
    in.modeFlags2 = static_cast<uint16_t>(modeData.modeFlags2);
    in.dotSize = modeData.dotSize;
    // This object keeps one pair of adjusts and fewer option bits: the others read as the first pair and 0.
    in.topAdjust = in.altTopAdjust = modeData.topAdjust;
    in.bottomAdjust = in.altBottomAdjust = modeData.bottomAdjust;
    for (int i = 0; i < kOptionBits; ++i) in.options |= static_cast<uint32_t>(option[i] != 0) << i;
    in.weaveRequested = weaveRequested;
    in.bidirectional = bidirectional;
    in.printerWeave = printerWeave;
    plugin_c::SendStartDocument(in, startCmd, spooler,
                                [](void* self) { static_cast<CCommand*>(self)->SendStartDoc_RemoteCmd(); }, this);
  }

 private:
  CPCommandConv startCmd;
};
}  // namespace

CJobCommand* NewCommand(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile) {
  return new CCommand(settings, spooler, profile);
}
}  // namespace plugin_d
