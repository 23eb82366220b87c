#pragma once

// Descriptors 0, 1 and 2 held for the whole run, so that no file that kivhost opens takes one.

namespace KivHost
{

// Opens /dev/null, for reading only, in the place of each of the descriptors 0, 1 and 2 that the
// program was started without (`kivhost convert IN OUT 2>&-`): the next file opened would
// otherwise get its number, and what is written to standard error would go into that file, an
// OUT being written among them. Standard input then reads nothing, and a write to standard output
// or error fails with EBADF as it would on the closed descriptor. To be called before anything
// opens a file; false when /dev/null cannot be opened.
bool HoldStandardDescriptors();

} // namespace KivHost
