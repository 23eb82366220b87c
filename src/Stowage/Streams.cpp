/*
 * Defines the virtual destructors, so streams can be deleted through either interface.
 */
#include "Stowage/Streams.h"

namespace Stowage
{

InputStream::~InputStream() = default;

OutputStream::~OutputStream() = default;

} // namespace Stowage
