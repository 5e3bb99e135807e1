// Writing a file so that readers only ever see the old content or the complete new one:
// the new bytes go to a temporary file in the target's folder, which is renamed over the
// target once it is complete. A failure removes the temporary file and leaves the target
// untouched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tabulon {

// Creates a new empty file with a name no other file has in the folder of target
// ("." + target's file name + "." + six random characters), with the permissions any new
// file gets, and returns its path. Throws std::runtime_error naming target and the cause
// the system gives ("cannot write /x/doc.tbn: Permission denied").
std::string createTemporaryBeside(const std::string& target);

// Renames temporary over target (replacing it in one step), then removes any leftover of
// temporary. Throws std::runtime_error when the rename fails; target is then unchanged.
void replaceWithTemporary(const std::string& temporary, const std::string& target);

// Deletes path, ignoring every error (also a missing file).
void KillFile(const std::string& path);

// Writes count bytes to path through a uniquely named temporary file beside it.
// Throws std::runtime_error naming path and the cause the system gives; path is then
// untouched and the temporary file gone.
void writeFileReplacing(const std::string& path, const uint8_t* data, int64_t count);

}  // namespace tabulon
