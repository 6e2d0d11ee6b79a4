#include "output.h"

// The interleaved-printing engine is not part of this build yet: a page cannot be opened on it.
CZBOutput::CZBOutput(const tagUZBINITSTRUCT*, const ModelProfile*) {}
CZBOutput::~CZBOutput() = default;
int CZBOutput::RasterOut() { return 0; }
int CZBOutput::EmptyRasterOut(unsigned long) { return 0; }
bool CZBOutput::InitUZB() { return false; }
bool CZBOutput::EndUZB() { return true; }
