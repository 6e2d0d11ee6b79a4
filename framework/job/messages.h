// The constant messages that constructors throw; the job object catches them and records its status.
#pragma once

inline constexpr const char* kIllegalParameterException = "Illegal Parameter Exception";
inline constexpr const char* kMemoryAllocationException = "Memory Allocation Exception";
inline constexpr const char* kLoadResourceException = "Load Resource Exception";
inline constexpr const char* kSpoolerException = "Spooler Exception";
inline constexpr const char* kOlmException = "OLM Exception";
