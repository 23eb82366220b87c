#pragma once
// Reads the TREES block of a NEXUS text into a tree record.

#include <istream>
#include <string>

#include "Bedrock/Visitor.h"
#include "Plx/KivData.h"

namespace KivImportExport
{

// Holds `in` by reference; `in` must outlive the reader. Serves one Visit: reads `in` to its
// end and fills the record, or throws Bedrock::Exception and leaves the record untouched.
class NexusTreeReader final : public Bedrock::VisitorBase, public Bedrock::Visitor<Plx::KivData>
{
public:
    explicit NexusTreeReader(std::istream& in);
    ~NexusTreeReader() override;

    void Visit(Plx::KivData& record) override;

private:
    std::istream& m_input;
    std::string m_collectedText;
    Plx::KivData::TranslateTable m_collectedTable;
};

} // namespace KivImportExport
