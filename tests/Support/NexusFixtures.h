#pragma once
// Builds small NEXUS texts and reads them the way the importer does.

#include <cstddef>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Plx/KivData.h"
#include "Stowage/MemoryStreams.h"

namespace KivTest
{

// A file with one TREES block: a TRANSLATE line, then `lines` one a line, then "TREE tree = "
// with `newick`, then END; line feeds end the lines.
std::string TreesBlock(const std::vector<std::string>& lines, const std::string& newick);

// Reads `stream` through a 4096-byte Ferry::InputStreamBuffer and a std::istream into a new
// record, as the importer does. Whatever the reader raises passes through.
boost::shared_ptr<Plx::KivData> ReadNexus(const boost::shared_ptr<Stowage::InputStream>& stream);

boost::shared_ptr<Plx::KivData> ReadNexus(const std::string& text);

// The same over a stream whose reads fail once the first `count` bytes are delivered.
boost::shared_ptr<Plx::KivData> ReadNexusFailingAfter(const std::string& text, std::size_t count);

} // namespace KivTest
