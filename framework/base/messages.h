// The constant messages that constructors throw; the job object catches them and records its status.
#pragma once

inline constexpr char kIllegalParameterException[] = "Illegal Parameter Exception";
inline constexpr char kMemoryAllocationException[] = "Memory Allocation Exception";
inline constexpr char kLoadResourceException[] = "Load Resource Exception";
inline constexpr char kSpoolerException[] = "Spooler Exception";
inline constexpr char kOlmException[] = "OLM Exception";
