#pragma once
// Acyclic visitor bases: a visitable type hands itself only to visitors that derive from
// Visitor<T>.

#include "Bedrock/BedrockExport.h"

namespace Bedrock
{

class VisitorBase;

class BEDROCK_EXPORT VisitableBase
{
public:
    virtual ~VisitableBase() = default;
    virtual void Accept(VisitorBase& visitor) = 0;
};

class BEDROCK_EXPORT VisitorBase
{
public:
    virtual ~VisitorBase() = default;
};

// No virtual destructor on purpose: a visitor is destroyed through its own type or VisitorBase.
template <typename T> class BEDROCK_EXPORT Visitor
{
public:
    virtual void Visit(T& visitable) = 0;
};

// The one generic dispatch: cross-cast the visitor to Visitor<T> and visit `visitable` if it is
// one; a visitor of other types is ignored. Whatever Visit raises passes through.
template <typename T> void AcceptVisitor(T& visitable, VisitorBase& visitor)
{
    if (auto* typed = dynamic_cast<Visitor<T>*>(&visitor))
        typed->Visit(visitable);
}

} // namespace Bedrock
