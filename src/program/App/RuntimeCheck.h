#pragma once
// Failed run-time checks become program faults: a CException with code 0 and the text
// "<description>\nLine #<line>\nFile:<file>\nModule:<module>".

[[noreturn]] void RuntimeCheckFailed(const char* description, int line, const char* file, const char* module);
// Installs the handler (the entry point does so at start); before that a failed check
// reports in the same way.
void InstallRuntimeCheckHandler();
bool IsRuntimeCheckHandlerInstalled();

#define CV2_CHECK(expr) \
  ((expr) ? static_cast<void>(0) : RuntimeCheckFailed("Check failed: " #expr, __LINE__, __FILE__, "Corvala2"))
