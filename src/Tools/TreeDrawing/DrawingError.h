#pragma once
// A drawing that cannot be made or written: the one line that says why.

#include <stdexcept>
#include <string>

namespace TreeDrawing
{

class DrawingError final : public std::runtime_error
{
public:
    explicit DrawingError(const std::string& line) : std::runtime_error(line) {}
};

} // namespace TreeDrawing
