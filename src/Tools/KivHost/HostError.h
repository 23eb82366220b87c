#pragma once
// A failed job of kivhost: the one line that it prints on standard error, without a line break.

#include <stdexcept>
#include <string>

namespace KivHost
{

class HostError final : public std::runtime_error
{
public:
    explicit HostError(const std::string& line) : std::runtime_error(line) {}
};

} // namespace KivHost
