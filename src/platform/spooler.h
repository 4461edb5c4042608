#pragma once
// The host's print spooler: one job of raw bytes handed to `lpr` or `lp`.
#include <string>
#include <string_view>

namespace kl {

// The spooler program found on the search path ("lpr" or "lp" with its directory),
// or empty with Why saying that none was found.
std::string FindSpooler(std::string& why);
// Print Job as raw bytes through Spooler (a result of FindSpooler). False with Why
// when the job could not be handed over.
bool SpoolJob(const std::string& spooler, std::string_view job, std::string& why);

}  // namespace kl
