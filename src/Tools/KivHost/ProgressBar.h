#pragma once
// A progress bar on standard error for long reads, fed by the stream buffer's progress reports.

#include <chrono>
#include <cstdint>
#include <string>

#include "Bedrock/ProgressMonitor.h"

namespace KivHost
{

// The title shows its file's name as reports do, with its controls spelled out (EscapeControls),
// so that an escape sequence in a name cannot act on the terminal. Draws only when standard error
// is a terminal, and only once a read has taken longer than a moment, so that small files and
// redirected output never see it. Redraws are throttled, since the stream buffer reports after
// every 4096 bytes. The bar is wiped when the object is destroyed, before anything else is
// written to standard error.
class ProgressBar final : public Bedrock::IProgressMonitor
{
public:
    explicit ProgressBar(const std::string& title);
    ~ProgressBar() override;

    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void ReportProgress(std::uint64_t done, std::uint64_t total) override;

private:
    void Draw(std::uint64_t done, std::uint64_t total);

    std::string m_title;
    bool m_enabled;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
    std::uint64_t m_nextCheck = 0;
};

} // namespace KivHost
