/*
 * Keeps a shared hold on the input stream for derived importers.
 */
#include "Stowage/Importer.h"

namespace Stowage
{

Importer::Importer(boost::shared_ptr<InputStream> stream) : m_stream(std::move(stream)) {}

Importer::~Importer() = default;

} // namespace Stowage
