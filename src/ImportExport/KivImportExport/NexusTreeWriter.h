#pragma once
// Writes a tree record as a minimal NEXUS file with one TREES block.

#include <ostream>
#include <string>
#include <string_view>

#include "Bedrock/Visitor.h"
#include "Plx/KivData.h"

namespace KivImportExport
{

// Holds `out` by reference and never flushes or closes it. Visit writes the whole file, or
// throws Bedrock::Exception before writing anything for a record without text or table.
class NexusTreeWriter final : public Bedrock::VisitorBase, public Bedrock::Visitor<Plx::KivData>
{
public:
    explicit NexusTreeWriter(std::ostream& out);
    ~NexusTreeWriter() override;

    void Visit(Plx::KivData& record) override;

private:
    void Write(std::string_view bytes);

    std::ostream& m_output;
};

} // namespace KivImportExport
