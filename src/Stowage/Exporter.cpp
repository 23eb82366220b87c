/*
 * Keeps a shared hold on the output stream for derived exporters.
 */
#include "Stowage/Exporter.h"

namespace Stowage
{

Exporter::Exporter(boost::shared_ptr<OutputStream> stream) : m_stream(std::move(stream)) {}

Exporter::~Exporter() = default;

} // namespace Stowage
