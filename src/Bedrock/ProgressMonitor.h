#pragma once
// Progress of a long operation, as bytes done out of a total.

#include <cstdint>

#include "Bedrock/BedrockExport.h"

namespace Bedrock
{

class BEDROCK_EXPORT IProgressMonitor
{
public:
    virtual ~IProgressMonitor() = default;
    // `total` is 0 when the size is not known. Called often: keep it cheap.
    virtual void ReportProgress(std::uint64_t done, std::uint64_t total) = 0;
};

class BEDROCK_EXPORT NullProgressMonitor final : public IProgressMonitor
{
public:
    void ReportProgress(std::uint64_t, std::uint64_t) override {}
};

} // namespace Bedrock
