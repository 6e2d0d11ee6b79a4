#include "zbcmd.h"

#include "messages.h"
#include "spooler.h"

// The job command sequences come with the printer command layer; until then a job carries only its
// plane count and option flags and sends no command bytes.
CZBCmd::CZBCmd(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler_, const ModelProfile* profile_)
    : spooler(spooler_), profile(profile_), job(*settings) {
  switch (job.prtFormat) {
    case 0: planeCount = 1; break;
    case 1: planeCount = 4; break;
    case 2: planeCount = 3; break;
    case 3: planeCount = 6; break;
    default: throw kIllegalParameterException;
  }
}

void CZBCmd::SendStartDocCmd() {}
void CZBCmd::SendEndPageCmd() {}
void CZBCmd::SendEndDocCmd() { spooler->Flush(); }
